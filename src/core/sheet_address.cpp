#include "core/sheet_address.h"

#include <regex>

#include "core/text_forms.h"

namespace cpe {

std::string fix_sheet_address(std::string_view address) {
  static const std::regex kDocumentPath("/d/([^/]+)");
  std::match_results<std::string_view::const_iterator> match;
  if (std::regex_search(address.begin(), address.end(), match, kDocumentPath)) {
    return match[1].str();
  }
  return std::string(address);
}

bool is_web_address(std::string_view text) {
  const std::string start = text::lower(text.substr(0, 16));
  return start.starts_with("http://") || start.starts_with("https://") ||
         start.starts_with("docs.google.com/");
}

bool names_sheet_file(std::string_view source) {
  if (is_web_address(source)) return false;
  const bool csv_name =
      source.size() >= 4 && text::lower(source.substr(source.size() - 4)) == ".csv";
  return csv_name || text::contains(source, "/");
}

std::string sheet_document_id(std::string_view source) {
  return names_sheet_file(source) ? std::string(source) : fix_sheet_address(source);
}

}  // namespace cpe
