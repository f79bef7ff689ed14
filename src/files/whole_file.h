// Reading a whole regular file into one string of the file's size: a large file (a dump of a
// hundred megabytes) is held once, never copied or grown piece by piece on the way in; what is
// not a regular file (a FIFO, a device, a folder) is refused at once instead of being waited for
// or read without end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cpe {

// Why a file could not be read: the system's reason ("No such file or directory"), "it is a
// folder", "it is not a regular file" or "it is larger than N bytes"; callers add what the file
// was for.
class FileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What read_file_prefix read: the text kept, and whether the reader found its end within the
// bytes allowed (else `text` is what was read when they ran out).
struct FilePrefix {
  std::string text;
  bool complete = false;
  std::size_t bytes_read = 0;
};

// Reads the regular file `path` piece by piece and asks `enough` about each new piece, in order;
// `enough` returns how much of the piece belongs to what is wanted when its end is in the piece,
// or std::string::npos to go on. Reading stops there (nothing after it is kept), at the end of
// the file (complete), or once more than `max_bytes` were read (not complete). Throws
// FileReadError for what read_whole_file refuses.
FilePrefix read_file_prefix(const std::filesystem::path& path, std::size_t max_bytes,
                            const std::function<std::size_t(std::string_view)>& enough);

// The whole content of `path`, of at most `max_bytes`.
std::string read_whole_file(const std::filesystem::path& path,
                            std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

}  // namespace cpe
