#include "core/sheet_address.h"

#include <regex>

namespace cpe {

std::string fix_sheet_address(std::string_view address) {
  static const std::regex kDocumentPath("/d/([^/]+)");
  std::match_results<std::string_view::const_iterator> match;
  if (std::regex_search(address.begin(), address.end(), match, kDocumentPath)) {
    return match[1].str();
  }
  return std::string(address);
}

}  // namespace cpe
