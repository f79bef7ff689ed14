// The password prompt of `cpe-configure run` on a pseudo-terminal: echo off while it asks, back
// on however the prompt ends, Ctrl-C included, and the prompt's line always ended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/cli_folder.h"
#include "support/emulator_process.h"
#include "support/terminal_process.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

std::string read_file(const fs::path& p) { return testing::read_whole_file(p); }

class PasswordPrompt : public testing::CliFolder {
 protected:
  PasswordPrompt() : CliFolder("cpe_prompt_") {}
};

TEST_F(PasswordPrompt, CtrlCRestoresEchoEndsTheLineAndSendsNothing) {
  const fs::path log = dir / "router.log";
  testing::EmulatorProcess router({"--model", "AX7501", "--log", log.string()});
  testing::OnATerminal terminal(dir, run_args(router.port()));
  ASSERT_TRUE(terminal.read_until("Router password for root@127.0.0.1: ", std::chrono::seconds(10)))
      << terminal.output();
  EXPECT_FALSE(terminal.echo_on()) << "the password would show";
  terminal.type("half-typed");
  terminal.type("\x03");
  const int status = terminal.wait_for_end(std::chrono::seconds(10));
  ASSERT_TRUE(WIFSIGNALED(status)) << terminal.output();
  EXPECT_EQ(WTERMSIG(status), SIGINT) << "the shell reports 130, as for any Ctrl-C";
  EXPECT_TRUE(terminal.echo_on()) << "the terminal was left without echo";
  const std::string after = terminal.output().substr(terminal.output().find("127.0.0.1: "));
  EXPECT_THAT(after, HasSubstr("\n")) << "the prompt's line was not ended";
  EXPECT_THAT(terminal.output(), Not(HasSubstr("half-typed")));
  EXPECT_EQ(read_file(log), "") << "nothing may reach the router";
}

TEST_F(PasswordPrompt, ATypedPasswordIsNotShownAndTheRunGoesOn) {
  testing::EmulatorProcess router({"--model", "AX7501"});
  testing::OnATerminal terminal(dir, run_args(router.port()));
  ASSERT_TRUE(terminal.read_until("Router password for root@127.0.0.1: ", std::chrono::seconds(10)))
      << terminal.output();
  terminal.type(std::string(testing::kEmulatorPassword) + "\r");
  ASSERT_TRUE(terminal.read_until("Connecting to 127.0.0.1:" + router.port() + " as root ...",
                                  std::chrono::seconds(10)))
      << terminal.output();
  const int status = terminal.wait_for_end(std::chrono::seconds(60));
  ASSERT_TRUE(WIFEXITED(status)) << terminal.output();
  EXPECT_EQ(WEXITSTATUS(status), 0) << terminal.output();
  EXPECT_TRUE(terminal.echo_on());
  EXPECT_THAT(terminal.output(), HasSubstr("127.0.0.1: \r\nConnecting to"))
      << "the prompt ends its line before the run speaks";
  EXPECT_THAT(terminal.output(), Not(HasSubstr(testing::kEmulatorPassword)));
}

}  // namespace
}  // namespace cpe
