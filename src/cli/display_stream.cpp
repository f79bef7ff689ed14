#include "cli/display_stream.h"

#include "core/display_text.h"

namespace cpe {
namespace {

// Where a UTF-8 sequence that `text` ends in without its continuation bytes begins; text.size()
// when it ends on a whole character.
std::size_t incomplete_tail(const std::string& text) {
  const std::size_t size = text.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return needed > back ? size - back : size;
  }
  return size;
}

}  // namespace

DisplayStreambuf::~DisplayStreambuf() {
  // Whatever is left, a cut sequence included (escaped byte by byte).
  if (forward(true)) target_->pubsync();
}

DisplayStreambuf::int_type DisplayStreambuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_ += traits_type::to_char_type(c);
  if (c == '\n' && !forward(false)) return traits_type::eof();
  return c;
}

std::streamsize DisplayStreambuf::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  if (pending_.find('\n') != std::string::npos && !forward(false)) return 0;
  return n;
}

int DisplayStreambuf::sync() {
  if (!forward(false)) return -1;
  return target_->pubsync();
}

bool DisplayStreambuf::forward(bool everything) {
  const std::size_t end = everything ? pending_.size() : incomplete_tail(pending_);
  if (end == 0) return true;
  const std::string shown = escaped_for_display(std::string_view(pending_).substr(0, end));
  pending_.erase(0, end);
  return target_->sputn(shown.data(), static_cast<std::streamsize>(shown.size())) ==
         static_cast<std::streamsize>(shown.size());
}

}  // namespace cpe
