#include "sheets/sheet_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/sheet_address.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;

TEST(SheetSource, LocalCsvFilesAreReadFromDisk) {
  const fs::path dir = fs::temp_directory_path() / ("cpe_source_" + std::to_string(getpid()));
  fs::create_directories(dir / "folder.csv");
  std::ofstream(dir / "page.CSV") << "a,b,c,d,value\n";
  const auto sheet = open_sheet((dir / "page.CSV").string(), Settings{}, nullptr);
  sheet->get_sheet_credentials();
  const Grid grid = sheet->read_sheet_grid("ignored", "ignored");
  ASSERT_EQ(grid.size(), 1u);
  EXPECT_EQ(grid[0][4], "value");
  fs::remove_all(dir);
}

TEST(SheetSource, DocumentIdOfWhatWasTyped) {
  const fs::path csv = fs::temp_directory_path() / ("cpe_d_" + std::to_string(getpid()) + ".csv");
  std::ofstream(csv) << "x\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://docs.google.com/spreadsheets/d/1AbC-dEf_9/edit#gid=0", "1AbC-dEf_9"},
      {"1AbC-dEf_9", "1AbC-dEf_9"},
      {"", ""},
      {csv.string(), csv.string()},  // a local file keeps its path, "/d/" or not
  };
  for (const auto& [typed, id] : cases) EXPECT_EQ(sheet_document_id(typed), id) << typed;
  fs::remove(csv);
}

}  // namespace
}  // namespace cpe
