#include "sheets/browser_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "scratch_dir.h"

namespace cpe {
namespace {

using testing::read_file;
using testing::ScratchDir;

// xdg-open is replaced, through PATH, by a script that records its arguments.
TEST(OpenInBrowser, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  ScratchDir dir;
  const auto recorded = dir / "argv.txt";
  const auto script =
      dir.write("xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + recorded.string() +
                                ".part\"\nmv \"" + recorded.string() + ".part\" \"" +
                                recorded.string() + "\"\n");
  ::chmod(script.c_str(), 0700);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.path().string() + ":" + old_path).c_str(), 1);

  const std::string url =
      "http://127.0.0.1:1/auth?a=1&b=$(touch " + (dir / "pwned").string() + ");c=`id` 'q' \"d\"";
  open_in_browser(url);
  ::setenv("PATH", old_path.c_str(), 1);

  // The launcher runs detached; give it a moment to write.
  for (int i = 0; i < 500 && !std::filesystem::exists(recorded); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(recorded)) << "xdg-open was not started";
  EXPECT_EQ(read_file(recorded), "1|" + url + "|");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

}  // namespace
}  // namespace cpe
