// The host-key check of an ssh:// remote against known_hosts: the key OpenSSH's ssh-keygen made
// and wrote, matched as ssh matches it.
#include "history/known_hosts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

using Verdict = KnownHostCheck::Verdict;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

struct Key {
  std::string type;
  std::string base64;
  std::string blob;
};

// A new key made by ssh-keygen, as its .pub file gives it.
Key new_key(const testing::ScratchDir& scratch, const std::string& name, const std::string& type) {
  const fs::path file = scratch / name;
  const auto made = testing::run_program(
      {"ssh-keygen", "-q", "-t", type, "-N", "", "-C", "", "-f", file.string()});
  EXPECT_EQ(made.exit_code, 0);
  std::istringstream pub(testing::read_file(file.string() + ".pub"));
  Key key;
  pub >> key.type >> key.base64;
  key.blob = base64_bytes(key.base64);
  return key;
}

TEST(KnownHosts, ABase64KeyReadsBackAsItsBytes) {
  for (const std::string& bytes :
       std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)}) {
    EXPECT_EQ(base64_bytes(base64_text(bytes)), bytes);
  }
  EXPECT_EQ(base64_text("abc"), "YWJj");
  EXPECT_EQ(base64_bytes("not base64!"), "");
}

TEST(KnownHosts, OnlyTheKeyTheFileHoldsForThatHostIsAccepted) {
  const testing::ScratchDir scratch;
  const Key server = new_key(scratch, "server", "ed25519");
  const Key other = new_key(scratch, "other", "ed25519");
  const Key rsa = new_key(scratch, "rsa", "rsa");
  const std::string line = server.type + " " + server.base64;
  struct Case {
    std::string name;
    std::string file;
    std::string host;
    int port;
    Key presented;
    Verdict verdict;
  };
  const std::vector<Case> cases = {
      {"the key as known", "server.shop.test " + line + "\n", "server.shop.test", 22, server,
       Verdict::known},
      {"names are not case-sensitive", "Server.Shop.Test " + line, "server.shop.test", 22, server,
       Verdict::known},
      {"one of several names", "# the shop\nother,server.shop.test,10.0.0.2 " + line, "10.0.0.2",
       22, server, Verdict::known},
      {"a pattern", "*.shop.test " + line, "server.shop.test", 22, server, Verdict::known},
      {"a negated pattern", "*.shop.test,!server.shop.test " + line, "server.shop.test", 22, server,
       Verdict::unknown},
      {"another port", "[127.0.0.1]:2222 " + line, "127.0.0.1", 2222, server, Verdict::known},
      {"the line for port 22 is not the line for another port", "127.0.0.1 " + line, "127.0.0.1",
       2222, server, Verdict::unknown},
      {"an unknown host", "elsewhere.test " + line, "server.shop.test", 22, server,
       Verdict::unknown},
      {"an empty file", "", "server.shop.test", 22, server, Verdict::unknown},
      {"a changed key", "server.shop.test " + line, "server.shop.test", 22, other,
       Verdict::changed},
      {"a key of another type is not a change", "server.shop.test " + line, "server.shop.test", 22,
       rsa, Verdict::unknown},
      {"a revoked key", "@revoked * " + line + "\nserver.shop.test " + line, "server.shop.test", 22,
       server, Verdict::revoked},
      {"a certificate authority is no host key", "@cert-authority *.shop.test " + line,
       "server.shop.test", 22, server, Verdict::unknown},
      {"a line cut short", "server.shop.test " + server.type, "server.shop.test", 22, server,
       Verdict::unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KnownHostCheck check =
        check_known_host(c.file, c.host, c.port, c.presented.type, c.presented.blob);
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_EQ(check.reason.empty(), c.verdict == Verdict::known) << check.reason;
  }
}

TEST(KnownHosts, HashedHostNamesAsSshKeygenWritesThem) {
  const testing::ScratchDir scratch;
  const Key server = new_key(scratch, "server", "ed25519");
  const Key other = new_key(scratch, "other", "ecdsa");
  const fs::path file = scratch / "known_hosts";
  scratch.write("known_hosts", "server.shop.test " + server.type + " " + server.base64 + "\n" +
                                   "[127.0.0.1]:2222 " + other.type + " " + other.base64 + "\n");
  ASSERT_EQ(testing::run_program({"ssh-keygen", "-q", "-H", "-f", file.string()}).exit_code, 0);
  ASSERT_THAT(testing::read_file(file), ::testing::StartsWith("|1|"));
  EXPECT_EQ(check_known_host_file(file, "server.shop.test", 22, server.type, server.blob).verdict,
            Verdict::known);
  EXPECT_EQ(check_known_host_file(file, "127.0.0.1", 2222, other.type, other.blob).verdict,
            Verdict::known);
  EXPECT_EQ(check_known_host_file(file, "other.shop.test", 22, server.type, server.blob).verdict,
            Verdict::unknown);
  const KnownHostCheck missing =
      check_known_host_file(scratch / "none", "server.shop.test", 22, server.type, server.blob);
  EXPECT_EQ(missing.verdict, Verdict::unknown);
  EXPECT_THAT(missing.reason, HasSubstr("is not in known_hosts"));
  EXPECT_THAT(missing.reason, HasSubstr("cannot be read"));
}

}  // namespace
}  // namespace cpe
