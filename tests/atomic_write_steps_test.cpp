// The steps of a durable write as the disk sees them: their order, a crash between any two, and
// each step's failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/atomic_write.h"
#include "files/file_system.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;

using ::testing::HasSubstr;

std::string read(const fs::path& p) { return testing::read_file(p); }

// The machine stops (power cut, kill -9) before a step runs: nothing after it happens.
struct SimulatedCrash {};

// The real disk, with each call recorded as "<call> <what>", where <what> is "file" for the
// temporary file and "folder" for the target's folder. Writes take at most kChunk bytes, so a
// crash can also fall between two pieces of the content. A crash or a failure can be set at a
// step by its number, or a failure at the first call of a kind.
class StepFileSystem final : public FileSystem {
 public:
  static constexpr std::size_t kChunk = 7;

  std::vector<std::string> steps;
  std::optional<std::size_t> crash_at;
  std::string fail_call;  // e.g. "sync file": that call returns -1 with EIO

  int create_new(const std::string& path, mode_t mode) override {
    step("create_new file");
    const int fd = real().create_new(path, mode);
    if (fd >= 0) what_[fd] = "file";
    return fd;
  }
  int set_mode(int fd, mode_t mode) override {
    step("set_mode " + what(fd));
    return real().set_mode(fd, mode);
  }
  ssize_t write(int fd, const char* data, std::size_t size) override {
    if (step("write " + what(fd))) return -1;
    return real().write(fd, data, std::min(size, kChunk));
  }
  int sync(int fd) override {
    if (step("sync " + what(fd))) return -1;
    return real().sync(fd);
  }
  int close(int fd) override {
    const std::string name = what(fd);
    if (step("close " + name)) {
      real().close(fd);
      return -1;
    }
    what_.erase(fd);
    return real().close(fd);
  }
  int rename(const std::string& from, const std::string& to) override {
    if (step("rename file")) return -1;
    return real().rename(from, to);
  }
  int unlink(const std::string& path) override {
    step("unlink");
    return real().unlink(path);
  }
  int open_folder(const std::string& path) override {
    if (step("open_folder folder")) return -1;
    const int fd = real().open_folder(path);
    if (fd >= 0) what_[fd] = "folder";
    return fd;
  }

  std::size_t first(const std::string& call) const {
    return static_cast<std::size_t>(std::find(steps.begin(), steps.end(), call) - steps.begin());
  }

 private:
  static FileSystem& real() { return system_file_system(); }
  std::string what(int fd) const {
    const auto found = what_.find(fd);
    return found == what_.end() ? "unknown" : found->second;
  }
  // Records the step; throws at the crash step; true when this call is to fail.
  bool step(const std::string& call) {
    if (crash_at && steps.size() == *crash_at) throw SimulatedCrash{};
    steps.push_back(call);
    if (call != fail_call) return false;
    fail_call.clear();  // the first one only: the clean-up after it goes through
    errno = EIO;
    return true;
  }
  std::map<int, std::string> what_;
};

class AtomicWriteSteps : public ::testing::Test {
 protected:
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      all.push_back(entry.path().filename().string());
    }
    std::sort(all.begin(), all.end());
    return all;
  }
  const testing::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

const std::string kOld = "{\"old\": true}\n";
const std::string kNew = "{\n  \"new\": \"a text over several write calls\"\n}\n";

TEST_F(AtomicWriteSteps, TheFileIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
  StepFileSystem files;
  write_file_atomically(dir_ / "dump.json", kNew, FileAccess::normal, files);
  EXPECT_EQ(read(dir_ / "dump.json"), kNew);
  const std::size_t rename = files.first("rename file");
  ASSERT_LT(rename, files.steps.size());
  // The last piece of the content is written before the file's sync, which comes before its
  // close and the rename; the folder is synced after the rename, then closed.
  const auto last_write = std::find(files.steps.rbegin(), files.steps.rend(), "write file");
  ASSERT_NE(last_write, files.steps.rend());
  const std::size_t last_write_at =
      files.steps.size() - 1 - static_cast<std::size_t>(last_write - files.steps.rbegin());
  EXPECT_LT(last_write_at, files.first("sync file"));
  EXPECT_LT(files.first("sync file"), files.first("close file"));
  EXPECT_LT(files.first("close file"), rename);
  EXPECT_GT(files.first("open_folder folder"), rename);
  EXPECT_GT(files.first("sync folder"), files.first("open_folder folder"));
  EXPECT_LT(files.first("sync folder"), files.steps.size());
  EXPECT_GT(files.first("close folder"), files.first("sync folder"));
  EXPECT_LT(files.first("close folder"), files.steps.size());
}

TEST_F(AtomicWriteSteps, ACrashBetweenAnyTwoStepsLeavesTheOldFileOrTheNewOneWhole) {
  // How many steps a whole write takes.
  StepFileSystem counting;
  write_file_atomically(dir_ / "count.json", kNew, FileAccess::normal, counting);
  const std::size_t total = counting.steps.size();
  ASSERT_GT(total, kNew.size() / StepFileSystem::kChunk) << "the content took several writes";

  for (const bool had_a_file : {true, false}) {
    for (std::size_t crash = 0; crash <= total; ++crash) {
      const fs::path target = dir_ / "dump.json";
      fs::remove(target);
      if (had_a_file) write_file_atomically(target, kOld);
      StepFileSystem files;
      files.crash_at = crash;
      bool crashed = false;
      try {
        write_file_atomically(target, kNew, FileAccess::normal, files);
      } catch (const SimulatedCrash&) {
        crashed = true;
      }
      EXPECT_EQ(crashed, crash < total) << crash;
      const std::string trace = "crash before step " + std::to_string(crash) + " of " +
                                std::to_string(total) + (had_a_file ? " over a file" : "");
      if (fs::exists(target)) {
        const std::string now = read(target);
        EXPECT_TRUE(now == kNew || (had_a_file && now == kOld)) << trace << ": " << now;
        // Once the new name points at the new content, it never goes back.
        if (crash > files.first("rename file")) {
          EXPECT_EQ(now, kNew) << trace;
        }
      } else {
        EXPECT_FALSE(had_a_file) << trace << ": the earlier file is gone";
      }
      // What a crash leaves is the temporary file only, never a second name for the target.
      for (const std::string& name : names()) {
        EXPECT_TRUE(name == "dump.json" || name == "count.json" || name.starts_with(".dump.json."))
            << trace << ": " << name;
      }
      for (const std::string& name : names()) {
        if (name.starts_with(".dump.json.")) fs::remove(dir_ / name);
      }
    }
  }
}

TEST_F(AtomicWriteSteps, AFailedStepKeepsTheEarlierFileAndLeavesNoTemporary) {
  struct Case {
    std::string call;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"write file", "write failed"},
      {"sync file", "flush to disk failed"},
      {"close file", "close failed"},
      {"rename file", "rename over the target failed"},
  };
  for (const Case& c : cases) {
    const fs::path target = dir_ / "dump.json";
    write_file_atomically(target, kOld);
    StepFileSystem files;
    files.fail_call = c.call;
    try {
      write_file_atomically(target, kNew, FileAccess::normal, files);
      ADD_FAILURE() << c.call << ": no error";
    } catch (const FileWriteError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.reason)) << c.call;
      EXPECT_THAT(e.what(), HasSubstr(target.string())) << c.call;
    }
    EXPECT_EQ(read(target), kOld) << c.call;
    EXPECT_EQ(names(), std::vector<std::string>{"dump.json"}) << c.call;
  }
}

TEST_F(AtomicWriteSteps, AFolderThatCannotBeSyncedIsAnErrorAfterTheNewFileIsInPlace) {
  // The new content is already under the final name; the technician is told it may not last.
  const fs::path target = dir_ / "dump.json";
  write_file_atomically(target, kOld);
  StepFileSystem files;
  files.fail_call = "sync folder";
  try {
    write_file_atomically(target, kNew, FileAccess::normal, files);
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_THAT(e.what(), HasSubstr("flush of its folder to disk failed"));
  }
  EXPECT_EQ(read(target), kNew);
  EXPECT_EQ(names(), std::vector<std::string>{"dump.json"});
}

}  // namespace
}  // namespace cpe
