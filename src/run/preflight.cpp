#include "run/preflight.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "core/sheet_address.h"
#include "files/output_path.h"

namespace cpe {

namespace fs = std::filesystem;

std::optional<std::string> save_path_problem(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return output_path_problem(path);
}

std::optional<std::string> sheet_source_problem(const std::string& source) {
  if (source.empty()) return "no sheet is named: give a .csv file or a Google Sheets address";
  if (!names_sheet_file(source)) {
    if (is_web_address(source) && fix_sheet_address(source) == source) {
      return "not a Google Sheets address (it holds no /d/DOCUMENT-ID): " + source;
    }
    return std::nullopt;
  }
  const fs::path file(source);
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (error || !fs::exists(status)) return "no such sheet file: " + source + looked_in(file);
  if (fs::is_directory(status)) return "the sheet file is a folder: " + source;
  if (!fs::is_regular_file(status)) return "the sheet file is not a regular file: " + source;
  if (faccessat(AT_FDCWD, file.c_str(), R_OK, AT_EACCESS) != 0) {
    return "cannot read the sheet file " + source + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

std::optional<std::string> port_problem(std::string_view port) {
  const std::string reason =
      "the port must be a whole number from 1 to 65535: \"" + std::string(port) + "\"";
  if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) {
    return reason;
  }
  unsigned long value = 0;
  const auto [end, failure] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (failure != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) {
    return reason;
  }
  return std::nullopt;
}

}  // namespace cpe
