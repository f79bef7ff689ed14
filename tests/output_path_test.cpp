// The guard of output paths: what stands at a path (a file the run reads, a link, a FIFO, a
// folder, a socket) against what the check says and what a write does to it, with every file of
// the scratch folder's old content looked at afterwards.
#include "files/output_path.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "support/scratch_dir.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr const char* kNew = "the new content\n";

// The files every case starts with, and what they hold.
const std::map<std::string, std::string> kOldFiles = {
    {"sheet.csv", "a,b,c\n"},       {"pw.txt", "secret\n"},
    {"jobs.csv", "10.0.0.1,22\n"},  {"other-sheet.csv", "d,e,f\n"},
    {"old.json", "an old dump\n"},  {"targets/dump.json", "the link's target\n"},
    {"links/placeholder", "kept\n"}};

std::vector<NamedFile> inputs(const fs::path& dir) {
  return {{(dir / "sheet.csv").string(), "the sheet"},
          {(dir / "pw.txt").string(), "the password file"},
          {(dir / "jobs.csv").string(), "the jobs file"},
          {(dir / "other-sheet.csv").string(), "the sheet of jobs file line 2"}};
}

void make_folder(const fs::path& dir, mode_t mode) {
  fs::create_directories(dir);
  ASSERT_EQ(::chmod(dir.c_str(), mode), 0) << std::strerror(errno);
}

void make_link(const std::string& target, const fs::path& link) {
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << std::strerror(errno);
}

struct Case {
  std::string name;
  // Makes what stands at the path in the scratch folder; the path.
  std::function<fs::path(const fs::path& dir)> make;
  // Part of the refusal; empty: the path takes the content.
  std::string refused;
  // Where the content then lands, in the scratch folder (empty: the path itself).
  std::string lands_in = {};
};

class OutputPathTable : public ::testing::Test {
 protected:
  // A folder of its own for case `n`, holding kOldFiles, not writable by others.
  fs::path fresh_folder(int n) const {
    const fs::path dir = scratch_ / ("case-" + std::to_string(n));
    make_folder(dir, 0755);
    make_folder(dir / "targets", 0755);
    make_folder(dir / "links", 0755);
    for (const auto& [name, content] : kOldFiles) std::ofstream(dir / name) << content;
    return dir;
  }

  // Every file the case did not write into holds what it held.
  static void expect_old_content(const Case& c, const fs::path& dir) {
    for (const auto& [name, content] : kOldFiles) {
      if (name == c.lands_in) continue;
      EXPECT_EQ(testing::read_file(dir / name), content) << c.name << ": " << name;
    }
  }

  // No temporary file of a write stays behind in the folders a case writes in.
  static void expect_no_temporaries(const Case& c, const fs::path& dir) {
    for (const fs::path& folder : {dir, dir / "targets", dir / "links"}) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << c.name << ": " << entry.path();
      }
    }
  }

  testing::ScratchDir scratch_;
};

std::vector<Case> cases() {
  return {
      {"nothing there yet", [](const fs::path& d) { return d / "new.json"; }, ""},
      {"an old dump", [](const fs::path& d) { return d / "old.json"; }, "", "old.json"},
      {"the sheet", [](const fs::path& d) { return d / "sheet.csv"; },
       "sheet.csv is also the sheet; choose another file"},
      {"the sheet by a longer way", [](const fs::path& d) { return d / "links/../sheet.csv"; },
       "links/../sheet.csv is also the sheet; choose another file"},
      {"the password file under another name (a hard link)",
       [](const fs::path& d) {
         fs::create_hard_link(d / "pw.txt", d / "pw-too.txt");
         return d / "pw-too.txt";
       },
       "pw-too.txt is also the password file; choose another file"},
      {"the jobs file", [](const fs::path& d) { return d / "jobs.csv"; },
       "jobs.csv is also the jobs file; choose another file"},
      {"another job's sheet", [](const fs::path& d) { return d / "other-sheet.csv"; },
       "other-sheet.csv is also the sheet of jobs file line 2; choose another file"},
      {"a link of the user's to a file in another folder",
       [](const fs::path& d) {
         make_link("../targets/dump.json", d / "links/out.json");
         return d / "links/out.json";
       },
       "", "targets/dump.json"},
      {"a link of the user's to a file not there yet",
       [](const fs::path& d) {
         make_link("../targets/fresh.json", d / "links/fresh.json");
         return d / "links/fresh.json";
       },
       "", "targets/fresh.json"},
      {"a link of the user's to a link of the user's to a file",
       [](const fs::path& d) {
         make_link("dump.json", d / "targets/again.json");
         make_link((d / "targets/again.json").string(), d / "links/twice.json");
         return d / "links/twice.json";
       },
       "", "targets/dump.json"},
      {"a link of the user's to the password file",
       [](const fs::path& d) {
         make_link("../pw.txt", d / "links/pw.json");
         return d / "links/pw.json";
       },
       "pw.json is also the password file; choose another file"},
      {"a link of the user's to a folder",
       [](const fs::path& d) {
         make_link("../targets", d / "links/folder.json");
         return d / "links/folder.json";
       },
       "the save path names a folder, not a file: "},
      {"a link in a folder others may write",
       [](const fs::path& d) {
         make_folder(d / "open", 0777);
         make_link("../targets/dump.json", d / "open/out.json");
         return d / "open/out.json";
       },
       "open/out.json is a link the tool will not follow"},
      {"a link in a sticky folder others may write (as /tmp)",
       [](const fs::path& d) {
         make_folder(d / "sticky", 01777);
         make_link("../targets/dump.json", d / "sticky/out.json");
         return d / "sticky/out.json";
       },
       "sticky/out.json is a link the tool will not follow"},
      {"a link of the user's to a link in a folder others may write",
       [](const fs::path& d) {
         make_folder(d / "open", 0777);
         make_link("../targets/dump.json", d / "open/hop.json");
         make_link("../open/hop.json", d / "links/hop.json");
         return d / "links/hop.json";
       },
       "links/hop.json is a link the tool will not follow"},
      {"a folder on the way that is a link in a folder others may write",
       [](const fs::path& d) {
         make_folder(d / "open", 0777);
         make_link("../targets", d / "open/folder");
         return d / "open/folder/dump.json";
       },
       "open/folder is a link the tool will not follow"},
      {"a link owned by another user",
       [](const fs::path& d) {
         make_link("../targets/dump.json", d / "links/theirs.json");
         // Tests run as root, so the link can be given away; nobody owns uid 65534's files.
         if (::lchown((d / "links/theirs.json").c_str(), 65534, 65534) != 0) return fs::path();
         return d / "links/theirs.json";
       },
       "links/theirs.json is a link the tool will not follow"},
      {"a FIFO without a reader",
       [](const fs::path& d) {
         EXPECT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
         return d / "pipe";
       },
       "pipe is a FIFO that no program reads; start its reader first, or choose another file"},
      {"a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "a-folder");
         return d / "a-folder";
       },
       "the save path names a folder, not a file: "},
      {"a socket",
       [](const fs::path& d) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string name = (d / "socket").string();
         std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
         EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
         return d / "socket";
       },
       "socket is a socket, which the tool does not write into; choose another file"},
  };
}

TEST_F(OutputPathTable, RefusesWhatWouldBeLostAndWritesWhereThePathLeads) {
  int n = 0;
  for (const Case& c : cases()) {
    const fs::path dir = fresh_folder(n++);
    const fs::path path = c.make(dir);
    if (path.empty()) {
      ADD_FAILURE() << c.name << ": cannot be set up (the tests run as root)";
      continue;
    }
    const bool was_link = fs::is_symlink(fs::symlink_status(path));
    OutputPaths outputs(inputs(dir));
    const std::optional<std::string> problem = outputs.check(path.string(), "the --save file");
    if (!c.refused.empty()) {
      ASSERT_TRUE(problem.has_value()) << c.name;
      EXPECT_THAT(*problem, HasSubstr(c.refused)) << c.name;
    } else {
      EXPECT_EQ(problem, std::nullopt) << c.name;
    }
    // The write checks again: what the inputs do not decide is refused at the write too.
    const bool input_decides = c.refused.find(" is also ") != std::string::npos;
    if (c.refused.empty()) {
      write_output_file(path, std::string(kNew));
      const fs::path landed = c.lands_in.empty() ? path : dir / c.lands_in;
      EXPECT_EQ(testing::read_file(landed), kNew) << c.name;
      EXPECT_EQ(fs::is_symlink(fs::symlink_status(path)), was_link) << c.name;
    } else if (!input_decides) {
      try {
        write_output_file(path, std::string(kNew));
        ADD_FAILURE() << c.name << ": written";
      } catch (const FileWriteError& e) {
        EXPECT_THAT(e.what(), HasSubstr(c.refused)) << c.name;
      }
    }
    expect_old_content(c, dir);
    expect_no_temporaries(c, dir);
  }
}

// A FIFO with a reader is written into, never replaced; the check holds it open, so the reader
// does not meet the FIFO's end between the check and the write.
TEST_F(OutputPathTable, AFifoWithAReaderIsWrittenIntoAndHeldOpenFromTheCheckToTheWrite) {
  const fs::path dir = fresh_folder(0);
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  char buffer[256];
  {
    OutputPaths outputs(inputs(dir));
    ASSERT_EQ(outputs.check(fifo.string(), "the --report file"), std::nullopt);
    // Held: nothing to read yet, but no end either.
    errno = 0;
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EAGAIN);
    write_output_file(fifo, std::string(kNew));
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), kNew);
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), -1) << "the end came before the guard's";
  }
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 0) << "the guard ended: the FIFO's end";
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  // Through a link of the user's, too.
  make_link("../pipe", dir / "links/pipe");
  const int again = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(again, 0);
  write_output_file(dir / "links/pipe", std::string(kNew));
  const ssize_t got = ::read(again, buffer, sizeof buffer);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), kNew);
  ::close(again);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

// Each output is compared with the outputs checked before it, and with the files given for it
// alone.
TEST_F(OutputPathTable, AnOutputIsComparedWithTheOutputsBeforeIt) {
  const fs::path dir = fresh_folder(0);
  OutputPaths outputs(inputs(dir));
  EXPECT_EQ(outputs.check((dir / "dump.json").string(), "the --save file"), std::nullopt);
  EXPECT_EQ(
      outputs.check((dir / "targets/../dump.json").string(), "the --report file"),
      (dir / "targets/../dump.json").string() + " is also the --save file; choose another file");
  EXPECT_EQ(
      outputs.check((dir / "report.json").string(), "the --report file",
                    {{(dir / "report.json").string(), "the --failed-jobs file"}}),
      (dir / "report.json").string() + " is also the --failed-jobs file; choose another file");
  // Refused outputs are not among those compared: another may take the name.
  EXPECT_EQ(outputs.check((dir / "report.json").string(), "the --report file"), std::nullopt);
}

}  // namespace
}  // namespace cpe
