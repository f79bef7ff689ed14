#include "sheets/sheet_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace cpe {
namespace {

namespace fs = std::filesystem;

TEST(SheetSource, LocalCsvFilesAreReadFromDisk) {
  const fs::path dir = fs::temp_directory_path() / ("cpe_source_" + std::to_string(getpid()));
  fs::create_directories(dir / "folder.csv");
  std::ofstream(dir / "page.CSV") << "a,b,c,d,value\n";
  EXPECT_TRUE(is_local_csv((dir / "page.CSV").string()));
  EXPECT_FALSE(is_local_csv((dir / "missing.csv").string()));
  EXPECT_FALSE(is_local_csv((dir / "folder.csv").string()));
  EXPECT_FALSE(is_local_csv("1BxiMVs0XRA5nFMdKvBdBZjgmUUqptlbs74OgvE2upms"));
  EXPECT_FALSE(is_local_csv(""));

  const auto sheet = open_sheet((dir / "page.CSV").string(), Settings{}, nullptr);
  sheet->get_sheet_credentials();
  const Grid grid = sheet->read_sheet_grid("ignored", "ignored");
  ASSERT_EQ(grid.size(), 1u);
  EXPECT_EQ(grid[0][4], "value");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cpe
