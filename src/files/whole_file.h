// Reading a whole regular file into one string of the file's size: a large file (a dump of a
// hundred megabytes) is held once, never copied or grown piece by piece on the way in; what is
// not a regular file (a FIFO, a device, a folder) is refused at once instead of being waited for
// or read without end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>

namespace cpe {

// Why a file could not be read: the system's reason ("No such file or directory"), "it is a
// folder", "it is not a regular file" or "it is larger than N bytes"; callers add what the file
// was for.
class FileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole content of `path`, of at most `max_bytes`.
std::string read_whole_file(const std::filesystem::path& path,
                            std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

}  // namespace cpe
