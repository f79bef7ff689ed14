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

// True when `text` begins with "http://", "https://" or "docs.google.com/" (any case): an address
// pasted from the browser, never a file on disk.
bool is_web_address(std::string_view text);

// True when `source` names a local sheet file rather than a Google Sheets document: it is not a
// web address, and it ends in ".csv" (any case) or holds a "/". A bare document id (letters,
// digits, "-" and "_") is never a file. The sheet source and the checks before a run share this
// one rule, so a missing file is reported as such instead of being taken for a document id.
bool names_sheet_file(std::string_view source);

// What every front end takes as the sheet's document id from what was typed: a local file's path
// as it stands (names_sheet_file), otherwise the id inside a pasted Google Sheets address
// (fix_sheet_address), or the bare id typed.
std::string sheet_document_id(std::string_view source);

}  // namespace cpe
