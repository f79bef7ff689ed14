#include "core/written_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cpe {
namespace {

// Each way of writing an address: taken (as the address to connect to) or refused with its words.
TEST(WrittenRouterAddress, TakesAddressesAndNamesEachSlip) {
  struct Case {
    std::string written;
    std::string address;  // empty: refused
    std::string mistake;
  };
  const std::vector<Case> table = {
      {"192.168.1.1", "192.168.1.1", ""},
      {"router.example", "router.example", ""},
      {"::1", "::1", ""},
      {"fe80::1", "fe80::1", ""},
      {"[::1]", "::1", ""},
      {"[2001:db8::7]", "2001:db8::7", ""},
      {"192.168.1.1:2222", "", kWritePortApart},
      {"router:22", "", kWritePortApart},
      {"[::1]:22", "", kWritePortApart},
      {"root@192.168.1.1", "", kWriteUserApart},
      {"root@192.168.1.1:22", "", kWriteUserApart},
      {"", "", kNoRouterAddress},
      {"   ", "", kNoRouterAddress},
      {"[router]", "", kBracketsHoldIpv6},
      {"[::1", "", kBracketsHoldIpv6},
      {"[192.168.1.1]", "", kBracketsHoldIpv6},
  };
  for (const Case& c : table) {
    const auto taken = written_router_address(c.written);
    if (c.address.empty()) {
      ASSERT_TRUE(std::holds_alternative<AddressMistake>(taken)) << c.written;
      EXPECT_EQ(std::get<AddressMistake>(taken).text, c.mistake) << c.written;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(taken)) << c.written;
      EXPECT_EQ(std::get<std::string>(taken), c.address) << c.written;
    }
  }
}

TEST(RouterAndPort, BracketsAnIpv6AddressOnly) {
  EXPECT_EQ(router_and_port("192.168.1.1", "22"), "192.168.1.1:22");
  EXPECT_EQ(router_and_port("::1", "2222"), "[::1]:2222");
  EXPECT_EQ(router_and_port("router.example", "22"), "router.example:22");
}

}  // namespace
}  // namespace cpe
