#include "core/sheet_address.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace cpe {
namespace {

struct AddressCase {
  std::string address;
  std::string document_id;
};

// ctest and a failure name the case by its text, not by its bytes.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << '"' << c.address << '"'; }

class FixSheetAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(FixSheetAddress, PassesTheDocumentIdOn) {
  EXPECT_EQ(fix_sheet_address(GetParam().address), GetParam().document_id);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, FixSheetAddress,
    ::testing::Values(
        // A whole sheet URL gives the id alone.
        AddressCase{"https://docs.google.com/spreadsheets/d/1AbC-xyz_09/edit#gid=0", "1AbC-xyz_09"},
        // The id at the very end of the text.
        AddressCase{"https://docs.google.com/spreadsheets/d/1AbC", "1AbC"},
        // Text after the id without a "/" stays part of it.
        AddressCase{"https://docs.google.com/spreadsheets/d/1AbC?usp=sharing", "1AbC?usp=sharing"},
        // Only the first "/d/" counts.
        AddressCase{"/d/first/d/second/", "first"},
        // A bare id, an empty field and an address without "/d/" pass unchanged.
        AddressCase{"1AbC-xyz_09", "1AbC-xyz_09"}, AddressCase{"", ""},
        AddressCase{"https://example.org/sheet/1AbC", "https://example.org/sheet/1AbC"},
        // "/d/" with nothing but "/" after it is no match: the text stays as typed.
        AddressCase{"https://docs.google.com/spreadsheets/d//edit",
                    "https://docs.google.com/spreadsheets/d//edit"},
        AddressCase{"abc/d/", "abc/d/"},
        // Blanks are not trimmed.
        AddressCase{" /d/ id /x", " id "}));

struct SourceCase {
  std::string source;
  bool file;
};

void PrintTo(const SourceCase& c, std::ostream* out) {
  *out << '"' << c.source << (c.file ? "\" (a file)" : "\" (a document)");
}

class NamesSheetFile : public ::testing::TestWithParam<SourceCase> {};

TEST_P(NamesSheetFile, TellsFilesFromGoogleDocuments) {
  EXPECT_EQ(names_sheet_file(GetParam().source), GetParam().file) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, NamesSheetFile,
    ::testing::Values(
        // A .csv name is a file whether it exists or not, any case, with or without a folder.
        SourceCase{"nope.csv", true}, SourceCase{"PAGE.CSV", true},
        SourceCase{"examples/best-practice-v4.csv", true}, SourceCase{"/tmp/x.Csv", true},
        // A "/" makes a path of any other name too.
        SourceCase{"exports/page.txt", true}, SourceCase{"./page", true},
        // Google addresses, with or without the scheme, and bare ids are documents.
        SourceCase{"https://docs.google.com/spreadsheets/d/1AbC/edit#gid=0", false},
        SourceCase{"HTTPS://docs.google.com/spreadsheets/d/1AbC", false},
        SourceCase{"http://docs.google.com/spreadsheets/d/1AbC", false},
        SourceCase{"docs.google.com/spreadsheets/d/1AbC/edit", false},
        SourceCase{"1AbC-xyz_09", false}, SourceCase{"", false},
        // "csv" without the dot is no file name.
        SourceCase{"1AbCcsv", false}));

}  // namespace
}  // namespace cpe
