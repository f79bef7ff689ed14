#include "cli/password_source.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/scratch_dir.h"

namespace cpe {
namespace {

TEST(PasswordSource, EnvironmentVariableIsTakenOutOfTheEnvironment) {
  ::setenv("CPE_TEST_PW", "from env", 1);
  EXPECT_EQ(password_from_env("CPE_TEST_PW"), "from env");
  EXPECT_EQ(std::getenv("CPE_TEST_PW"), nullptr) << "a program started later would see it";
  EXPECT_THROW(password_from_env("CPE_TEST_PW"), PasswordError);
}

TEST(PasswordSource, AnUnsetVariableIsNamedOnlyWhenItReadsAsAName) {
  for (const char* name : {"CPE_ROUTER_PW", "PW", "A1_2"}) {
    EXPECT_EQ(unset_variable_text(name),
              std::string("the password variable ") + name + " is not set");
  }
  for (const char* name : {"S3cr3tPW", "cpe_pw", "1PW", "_PW", "PW-1", "PW X", "", "P\xC3\x84"}) {
    EXPECT_EQ(unset_variable_text(name), "the password variable given is not set") << name;
  }
  try {
    password_from_env("Not_Set_Secret");
    ADD_FAILURE() << "an unset variable was taken";
  } catch (const PasswordError& e) {
    EXPECT_STREQ(e.what(), "the password variable given is not set");
  }
}

// The value's bytes where the environment block holds them are overwritten, not only unlinked.
TEST(PasswordSource, TheEnvironmentEntryIsOverwrittenBeforeItIsRemoved) {
  ::setenv("CPE_TEST_WIPED_PW", "wipe-me-please", 1);
  char* held = std::getenv("CPE_TEST_WIPED_PW");
  ASSERT_NE(held, nullptr);
  const std::size_t length = std::strlen(held);
  EXPECT_EQ(password_from_env("CPE_TEST_WIPED_PW"), "wipe-me-please");
  // setenv's copy is leaked by the C library on purpose, so `held` still points at it.
  EXPECT_EQ(std::string(held, length), std::string(length, '\0'));
}

// Every source --password-file may name: what is read from it, or why it is refused. Pipes and
// FIFOs are made here (never a device node: the tests run as root); a socket stands for what is
// neither a file nor a pipe.
TEST(PasswordSource, PasswordFileSources) {
  const testing::ScratchDir dir;
  const auto fifo = [&dir](const std::string& name) {
    const std::string path = (dir / name).string();
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  };
  const std::string fed_fifo = fifo("fed.fifo");
  const std::string silent_fifo = fifo("silent.fifo");
  const std::string closed_fifo = fifo("closed.fifo");
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ASSERT_EQ(::write(pipe_fds[1], "from a pipe\nrest", 17), 17);
  ::close(pipe_fds[1]);
  const std::string pipe_path = "/proc/self/fd/" + std::to_string(pipe_fds[0]);
  const std::string socket_path = (dir / "socket").string();
  const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::filesystem::create_directory(dir / "folder");

  struct Case {
    std::string what;
    std::string path;
    std::string password;  // when read
    std::string refusal;   // else a part of the error
  };
  const std::vector<Case> cases = {
      {"regular file", dir.write("pw.txt", "first line\r\nsecond\n").string(), "first line", ""},
      {"no line end", dir.write("bare.txt", "bare").string(), "bare", ""},
      {"empty file", dir.write("empty.txt", "").string(), "", ""},
      {"empty first line", dir.write("blank.txt", "\nsecond\n").string(), "", ""},
      {"a long first line", dir.write("long.txt", std::string(4095, 'p') + "\n").string(),
       std::string(4095, 'p'), ""},
      {"a first line past 4 KiB", dir.write("over.txt", std::string(4097, 'p') + "\n").string(), "",
       "has no line end within its first 4096 bytes: no password is that long"},
      {"4 KiB without a line end", dir.write("edge.txt", std::string(4096, 'p')).string(),
       std::string(4096, 'p'), ""},
      {"missing", (dir / "absent.txt").string(), "", "cannot read the password file "},
      {"folder", (dir / "folder").string(), "", "/folder is a folder"},
      {"socket", socket_path, "", "/socket is not a regular file, a pipe or a FIFO"},
      {"pipe", pipe_path, "from a pipe", ""},
      {"FIFO with a writer", fed_fifo, "from a FIFO", ""},
      {"FIFO whose writer wrote nothing", closed_fifo, "", ""},
      {"FIFO without a writer", silent_fifo, "",
       "no password arrived from " + silent_fifo + " within 0.3 s"},
  };
  // The writers come once the reader has opened its end (opening for writing waits for it).
  std::thread writer([&fed_fifo] {
    const int fd = ::open(fed_fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(::write(fd, "from a FIFO\n", 12), 12);
    ::close(fd);
  });
  std::thread closer([&closed_fifo] {
    const int fd = ::open(closed_fifo.c_str(), O_WRONLY);
    if (fd >= 0) ::close(fd);
  });
  for (const Case& c : cases) {
    try {
      const std::string read = password_from_file(c.path, std::chrono::milliseconds(300));
      EXPECT_TRUE(c.refusal.empty()) << c.what << ": read " << read.size() << " bytes";
      EXPECT_EQ(read, c.password) << c.what;
    } catch (const PasswordError& e) {
      EXPECT_FALSE(c.refusal.empty()) << c.what << ": " << e.what();
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.refusal)) << c.what;
    }
  }
  writer.join();
  closer.join();
  ::close(pipe_fds[0]);
  ::close(socket_fd);
}

// The default wait for a pipe or FIFO, and the texts of an empty password.
TEST(PasswordSource, EmptyPasswordTexts) {
  EXPECT_EQ(kPasswordPipeWait, std::chrono::seconds(10));
  EXPECT_EQ(empty_password_file_text("pw.txt"),
            "the password in pw.txt is empty (give --allow-empty-password to log in without one)");
  EXPECT_EQ(empty_password_variable_text("CPE_PW"),
            "the variable CPE_PW is empty (give --allow-empty-password to log in without one)");
  EXPECT_EQ(empty_password_variable_text("s3cret typed"),
            "the variable given is empty (give --allow-empty-password to log in without one)");
}

// Input that is not a terminal shows nothing of what was read: the prompt ends its own line.
TEST(PasswordSource, PromptReadsOneLineNeverEchoesItAndEndsItsLine) {
  std::istringstream in("typed secret\nnext\n");
  std::ostringstream out;
  EXPECT_EQ(password_from_prompt(in, out, "Router password: "), "typed secret");
  EXPECT_EQ(out.str(), "Router password: \n");
  std::istringstream empty;
  std::ostringstream asked;
  EXPECT_THROW(password_from_prompt(empty, asked, "Router password: "), PasswordError);
  EXPECT_EQ(asked.str(), "Router password: \n");
}

}  // namespace
}  // namespace cpe
