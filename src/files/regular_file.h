// Reading a small file that must be an ordinary file: token.json and credentials.json. Whatever
// else stands at the name (a FIFO that would hold the reader for ever, a device, a folder) is
// refused without waiting, and so is a file too large to be what it claims.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "files/whole_file.h"

namespace cpe {

// The whole content of `path`. Throws FileReadError ("cannot read PATH: " and the reason) when it
// cannot be opened, is not a regular file, is larger than `max_bytes` or cannot be read.
std::string read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace cpe
