// The document id of a Google Sheets document, taken from whatever the operator pasted into the
// Sheet Address field: a whole sheet URL or the bare id.
#pragma once

#include <string>
#include <string_view>

namespace cpe {

// The text after the first "/d/" up to the next "/" (or the end of the text) when `address`
// holds "/d/" followed by at least one character other than "/"; otherwise `address` unchanged,
// so a bare id passes as typed and an empty text stays empty. A query that follows the id
// without a "/" stays part of it.
std::string fix_sheet_address(std::string_view address);

}  // namespace cpe
