#include "sheets/csv_sheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sheets/csv_grid.h"
#include "sheets/sheet_errors.h"
#include "support/scratch_dir.h"

namespace cpe {
namespace {

using testing::ScratchDir;

struct CsvCase {
  std::string name;
  std::string file;
  Grid grid;
};

void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

std::string rows_of(int count, const std::string& row) {
  std::string out;
  for (int i = 0; i < count; ++i) out += row + "\n";
  return out;
}

std::vector<CsvCase> csv_cases() {
  Grid two_hundred(200, Row{"x"});
  return {
      {"PlainRows", "a,b,c\nd,e,f\n", {{"a", "b", "c"}, {"d", "e", "f"}}},
      {"NoLineBreakAtTheEnd", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"CrLfLineEnds", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"QuotedCommas", "\"x, y\",z\n", {{"x, y", "z"}}},
      {"DoubledQuotesInside", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{"say \"hi\"", "\""}}},
      {"EmbeddedLineBreak", "\"line 1\nline 2\",b\nc\n", {{"line 1\nline 2", "b"}, {"c"}}},
      {"EmbeddedCrLfReadsAsLf", "\"line 1\r\nline 2\"\r\nc\r\n", {{"line 1\nline 2"}, {"c"}}},
      {"QuoteInsideAnUnquotedFieldIsText", "5\" screen,b\n", {{"5\" screen", "b"}}},
      {"BlanksAreKept", " a , b \n", {{" a ", " b "}}},
      {"ShortRowsStayShort",
       "a,b,c,d,e,f,g\na\n,,c\n",
       {{"a", "b", "c", "d", "e", "f", "g"}, {"a"}, {"", "", "c"}}},
      {"TrailingEmptyCellsAreDropped", "a,b,,,\n,,,,\"\"\n", {{"a", "b"}}},
      {"TrailingEmptyRowsAreDropped", "a\n\n,,\n\"\"\n\n", {{"a"}}},
      {"EmptyRowInTheMiddleStays", "a\n\n,,,\nb\n", {{"a"}, {}, {}, {"b"}}},
      {"ColumnsPastGAreCut",
       "a,b,c,d,e,f,g,h,i\n,,,,,,,only h\n",
       {{"a", "b", "c", "d", "e", "f", "g"}}},
      {"RowsPast200AreCut", rows_of(200, "x") + "row 201\nrow 202\n", two_hundred},
      // Reading stops after row 200: what follows is never looked at, faults included.
      {"NothingPastRow200IsRead",
       rows_of(200, "x") + "row 201,\xFF\n\"never closed\n" + rows_of(100000, "more,rows"),
       two_hundred},
      {"QuotedLineBreaksPastGStayInTheirRow",
       "a,b,c,d,e,f,g,\"h\nstill h\",i\nnext\n",
       {{"a", "b", "c", "d", "e", "f", "g"}, {"next"}}},
      {"ByteOrderMarkIsSkipped",
       "\xEF\xBB\xBF"
       "a,b\n",
       {{"a", "b"}}},
      {"ByteOrderMarkBeforeAQuote", "\xEF\xBB\xBF\"a\",b\n", {{"a", "b"}}},
      {"Utf8Text", "Grüße,ñ,日本\n", {{"Grüße", "ñ", "日本"}}},
      {"EmptyFile", "", {}},
      {"EndsWithAComma", "a,", {{"a"}}},
  };
}

class CsvSheetCases : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvSheetCases, DeliversThePageAsTheSheetsApiWould) {
  ScratchDir dir;
  CsvSheet sheet(dir.write("page.csv", GetParam().file));
  sheet.get_sheet_credentials();
  EXPECT_EQ(sheet.read_sheet_grid("ignored-document", "ignored-page"), GetParam().grid);
}

INSTANTIATE_TEST_SUITE_P(Csv, CsvSheetCases, ::testing::ValuesIn(csv_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(CsvSheet, RowsPast200DoNotKeepEmptyRowsAlive) {
  // Row 200 is empty and row 201 holds text: the cut comes before the trimming.
  ScratchDir dir;
  CsvSheet sheet(dir.write("page.csv", "a\n" + rows_of(199, "") + "row 201\n"));
  EXPECT_EQ(sheet.read_sheet_grid("", ""), (Grid{{"a"}}));
}

struct CsvFailure {
  std::string name;
  std::string file;
  std::string says;
};

void PrintTo(const CsvFailure& c, std::ostream* os) { *os << c.name; }

class CsvSheetFailures : public ::testing::TestWithParam<CsvFailure> {};

TEST_P(CsvSheetFailures, AreClearErrorsNamingFileAndLine) {
  ScratchDir dir;
  const auto path = dir.write("page.csv", GetParam().file);
  CsvSheet sheet(path);
  try {
    sheet.read_sheet_grid("", "");
    FAIL() << "no error for " << GetParam().name;
  } catch (const SheetSourceError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(path.string()), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().says), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Csv, CsvSheetFailures,
    ::testing::Values(
        CsvFailure{"Latin1Byte",
                   "a\nb\nGr\xFC\xDF"
                   "e\n",
                   "line 3: the text is not valid UTF-8"},
        CsvFailure{"InvalidByteInsideAQuotedMultiLineField", "a\n\"x\ny\xC3\",b\n",
                   "line 3: the text is not valid UTF-8"},
        CsvFailure{"OverlongEncoding", "\xC0\xAF\n", "line 1: the text is not valid UTF-8"},
        CsvFailure{"EncodedSurrogate", "a\n\xED\xA0\x80\n", "line 2: the text is not valid UTF-8"},
        CsvFailure{"TruncatedSequenceAtTheEnd", "a,\xE6\x97",
                   "line 1: the text is not valid UTF-8"},
        CsvFailure{"InvalidByteInColumnH", "a,b,c,d,e,f,g,\xFF\n",
                   "line 1: the text is not valid UTF-8"},
        CsvFailure{"InvalidByteBeforeTextAfterAQuote", "\xFF\n\"x\"y\n",
                   "line 1: the text is not valid UTF-8"},
        CsvFailure{"UnterminatedQuote", "a,b\nc,\"open\nstill open\n",
                   "line 2: a quoted field starts here and is never closed"},
        CsvFailure{"TextAfterClosingQuote", "a\n\"x\"y,b\n",
                   "line 2: text after the closing quote"}),
    [](const auto& info) { return info.param.name; });

// Where the first N records end, whatever pieces the text comes in: a quoted line break, a ""
// and a byte order mark do not fool it.
TEST(CsvRecordEnd, FindsTheEndOfTheLastRecordWantedInAnyPieces) {
  struct Case {
    std::string text;
    std::size_t records;
    std::size_t end;  // npos: not within the text
  };
  const std::vector<Case> table = {
      {"a\nb\nc\n", 2, 4},
      {"a\r\nb\r\nc\r\n", 2, 6},
      {"\"x\ny\"\nb\n", 1, 6},              // a quoted line break
      {"\"x\"\"\ny\"\nb\n", 1, 8},          // "" inside quotes
      {"a\"b\nc\n", 1, 4},                  // a quote inside an unquoted field is text
      {"\xEF\xBB\xBF\"x\ny\"\nb\n", 1, 9},  // a byte order mark before a quoted field
      {"a,\"b\n\",c\nd\n", 1, 9},
      {"a\nb", 2, std::string::npos},  // the last record has no line end: the file's end ends it
      {"\"never closed\n\n\n", 1, std::string::npos},
      {"", 1, std::string::npos},
  };
  for (const auto& [text, records, end] : table) {
    CsvRecordEnd whole(records);
    EXPECT_EQ(whole.feed(text), end) << ::testing::PrintToString(text);
    CsvRecordEnd bytewise(records);
    std::size_t found = std::string::npos;
    for (std::size_t i = 0; i < text.size() && found == std::string::npos; ++i) {
      const std::size_t in_piece = bytewise.feed(std::string_view(text).substr(i, 1));
      if (in_piece != std::string::npos) found = i + in_piece;
    }
    EXPECT_EQ(found, end) << "byte by byte: " << ::testing::PrintToString(text);
  }
}

// Reading stops after the 200th record: what follows is never read, however large (a sparse file
// of 64 GiB here, which a whole read could not hold) or broken.
TEST(CsvSheet, NothingAfterThe200thRecordIsRead) {
  ScratchDir dir;
  const auto path = dir.write("page.csv", "a,\"multi\nline\"\n" + rows_of(199, "b") + "\xFF\"\n");
  std::filesystem::resize_file(path, std::uintmax_t{64} << 30);
  const Grid grid = CsvSheet(path).read_sheet_grid("", "");
  ASSERT_EQ(grid.size(), 200u);
  EXPECT_EQ(grid[0], (Row{"a", "multi\nline"}));
  EXPECT_EQ(grid[199], Row{"b"});
}

// Records that do not end within 64 MiB: refused, with how much was read.
TEST(CsvSheet, AFileWhoseRecordsRunPast64MiBIsRefused) {
  ScratchDir dir;
  const auto path = dir.write("page.csv", rows_of(150, "a") + "\"a cell that never ends");
  std::filesystem::resize_file(path, std::uintmax_t{80} << 20);
  try {
    CsvSheet(path).read_sheet_grid("", "");
    FAIL() << "read";
  } catch (const SheetSourceError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("the sheet file " + path.string() + " is refused: "), std::string::npos)
        << text;
    EXPECT_NE(text.find(" bytes were read and its first 200 records had not ended (a sheet file "
                        "is read up to 64 MiB)"),
              std::string::npos)
        << text;
    const std::size_t read = std::stoull(text.substr(text.find("refused: ") + 9));
    EXPECT_GT(read, kMaxSheetFileBytes);
    EXPECT_LE(read, kMaxSheetFileBytes + (std::size_t{1} << 20));
  }
}

TEST(CsvSheet, MissingFileIsAClearError) {
  ScratchDir dir;
  CsvSheet sheet(dir / "nowhere.csv");
  try {
    sheet.read_sheet_grid("", "");
    FAIL() << "a missing file must not read as an empty grid";
  } catch (const SheetSourceError& e) {
    EXPECT_NE(
        std::string(e.what()).find("cannot read the sheet file " + (dir / "nowhere.csv").string()),
        std::string::npos)
        << e.what();
  }
}

TEST(CsvSheet, FolderIsAClearError) {
  ScratchDir dir;
  CsvSheet sheet(dir.path());
  EXPECT_THROW(sheet.read_sheet_grid("", ""), SheetSourceError);
}

TEST(CsvSheet, FileIsReadAnewForEveryGrid) {
  ScratchDir dir;
  const auto path = dir.write("page.csv", "first\n");
  CsvSheet sheet(path);
  EXPECT_EQ(sheet.read_sheet_grid("", ""), (Grid{{"first"}}));
  dir.write("page.csv", "second\n");
  EXPECT_EQ(sheet.read_sheet_grid("", ""), (Grid{{"second"}}));
}

}  // namespace
}  // namespace cpe
