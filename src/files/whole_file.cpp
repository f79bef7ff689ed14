#include "files/whole_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace cpe {

std::string read_whole_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw FileReadError("it is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileReadError(std::strerror(errno));
  std::string text;
  if (const auto size = std::filesystem::file_size(path, ec); !ec) {
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (!in.bad() && in.peek() != std::char_traits<char>::eof()) {
    std::ostringstream rest;  // not a regular file, or one that grew while it was read
    rest << in.rdbuf();
    text += std::move(rest).str();
  }
  if (in.bad()) throw FileReadError(std::strerror(errno));
  return text;
}

}  // namespace cpe
