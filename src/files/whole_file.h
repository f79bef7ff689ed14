// Reading a whole file into one string of the file's size: a large file (a dump of a hundred
// megabytes) is held once, never copied or grown piece by piece on the way in.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace cpe {

// The system's reason why a file could not be read ("No such file or directory", "it is a
// folder"); callers add what the file was for.
class FileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string read_whole_file(const std::filesystem::path& path);

}  // namespace cpe
