#include "gui/pane_cut.h"

namespace cpe {
namespace {

bool continues_a_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string cut_for_pane(std::string_view text) {
  // The shown part ends at the kPaneTextLines-th line break, or kPaneTextBytes in.
  std::size_t keep = text.size();
  std::size_t line_breaks = 0;
  for (std::size_t at = 0; at < text.size() && at < kPaneTextBytes; ++at) {
    if (text[at] == '\n' && ++line_breaks == kPaneTextLines) {
      keep = at;
      break;
    }
  }
  if (keep == text.size() && text.size() > kPaneTextBytes) keep = kPaneTextBytes;
  // The line break that ends the text only ends its last line.
  std::string_view rest = text.substr(keep);
  while (rest.starts_with('\n') || rest.starts_with('\r')) rest.remove_prefix(1);
  if (rest.empty()) return std::string(text);
  while (keep > 0 && keep < text.size() && continues_a_character(text[keep])) --keep;
  std::string_view shown = text.substr(0, keep);
  while (shown.ends_with('\r')) shown.remove_suffix(1);
  return std::string(shown) + "\n[" + std::to_string(text.size() - keep) +
         " more bytes; the transcript keeps the first 64 KiB]";
}

}  // namespace cpe
