#include "files/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cpe {
namespace {

class SystemFileSystem final : public FileSystem {
 public:
  int create_new(const std::string& path, mode_t mode) override {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  }
  int set_mode(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  ssize_t write(int fd, const char* data, std::size_t size) override {
    return ::write(fd, data, size);
  }
  int sync(int fd) override { return ::fsync(fd); }
  int close(int fd) override { return ::close(fd); }
  int rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str());
  }
  int unlink(const std::string& path) override { return ::unlink(path.c_str()); }
  int open_folder(const std::string& path) override {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
};

}  // namespace

FileSystem& system_file_system() {
  // Stateless: one for the whole process is enough.
  static SystemFileSystem system;
  return system;
}

}  // namespace cpe
