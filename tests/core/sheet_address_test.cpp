#include "core/sheet_address.h"

#include <gtest/gtest.h>

#include <string>

namespace cpe {
namespace {

struct AddressCase {
  std::string address;
  std::string document_id;
};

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

}  // namespace
}  // namespace cpe
