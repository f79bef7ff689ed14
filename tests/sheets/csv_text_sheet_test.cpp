// A CSV sheet given as text (standard input): read whole up to its bound and not a byte more,
// then served as a file's page would be.
#include "sheets/csv_text_sheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sheets/sheet_errors.h"

namespace cpe {
namespace {

TEST(SheetText, ReadsUpToItsBoundAndRefusesMore) {
  struct Case {
    std::size_t bytes;
    std::size_t bound;
    bool read;
  };
  for (const Case& c : {Case{0, 10, true}, Case{10, 10, true}, Case{11, 10, false},
                        Case{200000, 200000, true}, Case{200001, 200000, false}}) {
    std::istringstream in(std::string(c.bytes, 'a'));
    if (c.read) {
      EXPECT_EQ(read_sheet_text(in, c.bound).size(), c.bytes) << c.bytes;
    } else {
      try {
        read_sheet_text(in, c.bound);
        ADD_FAILURE() << c.bytes << " bytes read past a bound of " << c.bound;
      } catch (const SheetSourceError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("larger than " + std::to_string(c.bound)));
      }
    }
  }
}

TEST(SheetText, ServesItsTextAsAPageEveryTimeAndNamesWhereItCameFrom) {
  CsvTextSheet sheet("a,b\n\"c, d\",e\n", "standard input");
  const Grid expected = {{"a", "b"}, {"c, d", "e"}};
  EXPECT_EQ(sheet.read_sheet_grid("-", "cpe-config"), expected);
  EXPECT_EQ(sheet.read_sheet_grid("-", "cpe-config"), expected) << "read again";
  CsvTextSheet garbled("a\n\xff\n", "standard input");
  try {
    garbled.read_sheet_grid("-", "cpe-config");
    ADD_FAILURE() << "text that is not UTF-8 was read";
  } catch (const SheetSourceError& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("sheet on standard input, line 2"));
  }
}

}  // namespace
}  // namespace cpe
