#include "core/router_address.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace cpe {
namespace {

using ::testing::ElementsAre;

TEST(NormalisedNumericAddress, EveryWayOfWritingOneAddressGivesOneText) {
  struct Case {
    std::string written;
    std::optional<std::string> normal;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"127.1", "127.0.0.1"},
      {"127.0.0.01", "127.0.0.1"},
      {"192.168.001.010", "192.168.1.8"},  // a leading 0 is octal, as the resolver reads it
      {"::ffff:127.0.0.1", "127.0.0.1"},
      {"::FFFF:192.168.1.1", "192.168.1.1"},
      {"::1", "::1"},
      {"FE80:0:0:0:0:0:0:1", "fe80::1"},
      {"localhost", std::nullopt},
      {"router.example", std::nullopt},
      {"127.0.0.1 x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(normalised_numeric_address(c.written), c.normal) << c.written;
}

// A lookup of the test's own: no name service is asked.
AddressLookup fake_lookup(std::map<std::string, std::vector<std::string>> names,
                          std::vector<std::string>* asked = nullptr) {
  return [names = std::move(names), asked](const std::string& name, double) {
    if (asked) asked->push_back(name);
    if (name == "slow.example") throw AddressLookupError("no answer within 10 s");
    const auto found = names.find(name);
    return found == names.end() ? std::vector<std::string>{} : found->second;
  };
}

TEST(RouterAddresses, NumbersAreNotLookedUpAndNamesAreNormalisedIpv4First) {
  std::vector<std::string> asked;
  const AddressLookup lookup =
      fake_lookup({{"cpe.example", {"::1", "127.0.0.1", "::ffff:127.0.0.1", "10.0.0.1"}}}, &asked);
  EXPECT_THAT(router_addresses("127.1", lookup, 10), ElementsAre("127.0.0.1"));
  EXPECT_TRUE(asked.empty());
  EXPECT_THAT(router_addresses("cpe.example", lookup, 10),
              ElementsAre("127.0.0.1", "10.0.0.1", "::1"));
  try {
    router_addresses("nowhere.example", lookup, 10);
    ADD_FAILURE() << "found";
  } catch (const AddressLookupError& e) {
    EXPECT_STREQ(e.what(),
                 "cannot find the router nowhere.example: the name is not known to the name "
                 "service");
  }
  try {
    router_addresses("slow.example", lookup, 10);
    ADD_FAILURE() << "found";
  } catch (const AddressLookupError& e) {
    EXPECT_STREQ(e.what(), "cannot find the router slow.example: no answer within 10 s");
  }
}

TEST(PinFor, APinHoldsForEveryWayOfWritingItsRouter) {
  const AddressLookup lookup = fake_lookup({{"cpe.example", {"127.0.0.1", "::1"}}});
  const std::map<std::string, std::string> by_number = {{"127.0.0.1", "SHA256:a"}};
  for (const std::string written : {"127.0.0.1", "127.1", "::ffff:127.0.0.1", "cpe.example"}) {
    EXPECT_EQ(pin_for(written, router_addresses(written, lookup, 10), by_number, lookup, 10),
              "SHA256:a")
        << written;
  }
  EXPECT_EQ(pin_for("10.0.0.1", {"10.0.0.1"}, by_number, lookup, 10), std::nullopt);

  // A pin written as a name holds for its addresses; one for a name that cannot be found, for
  // its own text only; the text as written comes first.
  const std::map<std::string, std::string> by_name = {{"cpe.example", "SHA256:b"},
                                                      {"gone.example", "SHA256:c"}};
  EXPECT_EQ(pin_for("::1", {"::1"}, by_name, lookup, 10), "SHA256:b");
  EXPECT_EQ(pin_for("gone.example", {}, by_name, lookup, 10), "SHA256:c");
  EXPECT_EQ(pin_for("10.0.0.2", {"10.0.0.2"}, by_name, lookup, 10), std::nullopt);
  const std::map<std::string, std::string> both = {{"127.1", "SHA256:written"},
                                                   {"127.0.0.1", "SHA256:other"}};
  EXPECT_EQ(pin_for("127.1", {"127.0.0.1"}, both, lookup, 10), "SHA256:written");
}

}  // namespace
}  // namespace cpe
