// The few file-system calls a durable write makes, behind an interface so that tests can record
// their order and stop a write between any two of them, as a crash or a power cut would. The
// calls follow POSIX: a file descriptor or 0 on success, -1 with errno set on failure.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace cpe {

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  FileSystem(FileSystem&&) = delete;
  FileSystem& operator=(FileSystem&&) = delete;
  virtual ~FileSystem() = default;

  // Creates `path`, which must not exist yet, for writing with `mode` (under the umask); a
  // symbolic link under that name is not followed.
  virtual int create_new(const std::string& path, mode_t mode) = 0;
  // Sets the mode of the open file `fd`, whatever the umask.
  virtual int set_mode(int fd, mode_t mode) = 0;
  // Writes at most `size` bytes; the number written.
  virtual ssize_t write(int fd, const char* data, std::size_t size) = 0;
  // Puts the file's (or folder's) data and entry on disk.
  virtual int sync(int fd) = 0;
  virtual int close(int fd) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  // Opens the folder `path` for sync.
  virtual int open_folder(const std::string& path) = 0;
};

// The machine's own file system.
FileSystem& system_file_system();

}  // namespace cpe
