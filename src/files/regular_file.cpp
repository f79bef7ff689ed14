#include "files/regular_file.h"

namespace cpe {

std::string read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  try {
    return read_whole_file(path, max_bytes);
  } catch (const FileReadError& e) {
    throw FileReadError("cannot read " + path.string() + ": " + e.what());
  }
}

}  // namespace cpe
