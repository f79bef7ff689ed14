// Writes a manual page or the bash completion with the device table's short names in place of
// its markers, so that what they list is the table (core/models.h) at every build:
//   @DEVICE_CHOICES@  AX7501|EX5601-T0|WX5600     (an option's argument in a synopsis)
//   @DEVICE_WORDS@    AX7501 EX5601-T0 WX5600     (a completion's word list)
//   @DEVICE_LIST@     AX7501, EX5601\-T0 or WX5600 (running text of a manual page)
// Usage: fill_model_lists TEMPLATE OUTPUT
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "core/models.h"

namespace {

// A manual page's hyphen is a minus sign only as "\-": names keep their hyphens as typed.
std::string roff_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

void replace_all(std::string& text, std::string_view marker, const std::string& with) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    text.replace(at, marker.size(), with);
    at += with.size();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fill_model_lists TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "fill_model_lists: cannot read " << argv[1] << '\n';
    return 1;
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  replace_all(text, "@DEVICE_CHOICES@", cpe::device_short_names("|", "|"));
  replace_all(text, "@DEVICE_WORDS@", cpe::device_short_names(" ", " "));
  replace_all(text, "@DEVICE_LIST@", roff_escaped(cpe::device_short_names()));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "fill_model_lists: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
