// The checks a front end makes before it connects to a router: everything about the save path,
// the sheet source and the port that can be known without one. A run that would fail on one of
// these only after clearing the router is refused before anything is sent. Each check gives a
// reason a technician can act on, or nullopt when the input is fine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cpe {

// Empty: fine (the dump is not saved). Otherwise what output_path_problem (files/output_path.h)
// finds without opening the path: a folder (an existing one, or any path ending in "/"), a
// block device or a socket, a link that is not followed, a folder to write in that is missing,
// no folder or not writable.
std::optional<std::string> save_path_problem(const std::string& path);

// A text that names a local file (names_sheet_file) must name an existing, readable regular
// file: otherwise "no such sheet file: PATH" (with the working folder a relative path was looked
// for in), or why the file cannot serve. A Google Sheets address must hold its document id
// ("/d/ID"); a bare document id is fine. An empty text is a problem: no sheet is named.
std::optional<std::string> sheet_source_problem(const std::string& source);

// The port must be a whole number from 1 to 65535, digits only.
std::optional<std::string> port_problem(std::string_view port);

}  // namespace cpe
