#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/descriptor.h"

namespace cpe {
namespace {

[[noreturn]] void too_large(std::size_t max_bytes) {
  throw FileReadError("it is larger than " + std::to_string(max_bytes) + " bytes");
}

// Reads into `text` from `filled` on up to its size; returns how far it got (less at the end of
// the file).
std::size_t read_into(int fd, std::string& text, std::size_t filled) {
  while (filled < text.size()) {
    const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileReadError(std::strerror(errno));
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return filled;
}

// Opens `path` for reading into `fd`, refusing what is not a regular file; its size in `info`.
void open_regular(const std::filesystem::path& path, Descriptor& fd, struct stat& info) {
  // O_NONBLOCK: opening a FIFO without a writer returns at once instead of waiting for one.
  fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) throw FileReadError(std::strerror(errno));
  if (::fstat(fd.get(), &info) != 0) throw FileReadError(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw FileReadError("it is a folder");
  if (!S_ISREG(info.st_mode)) throw FileReadError("it is not a regular file");
}

}  // namespace

FilePrefix read_file_prefix(const std::filesystem::path& path, std::size_t max_bytes,
                            const std::function<std::size_t(std::string_view)>& enough) {
  struct stat info {};
  Descriptor fd(-1);
  open_regular(path, fd, info);
  FilePrefix prefix;
  std::string piece(std::size_t{1} << 20, '\0');
  for (;;) {
    const std::size_t got = read_into(fd.get(), piece, 0);
    if (got == 0) {
      prefix.complete = true;
      return prefix;
    }
    prefix.bytes_read += got;
    const std::string_view read(piece.data(), got);
    if (const std::size_t wanted = enough(read); wanted != std::string::npos) {
      prefix.text.append(read.substr(0, wanted));
      prefix.complete = true;
      return prefix;
    }
    prefix.text.append(read);
    if (prefix.bytes_read > max_bytes) return prefix;
  }
}

std::string read_whole_file(const std::filesystem::path& path, std::size_t max_bytes) {
  struct stat info {};
  Descriptor fd(-1);
  open_regular(path, fd, info);
  const auto size = static_cast<unsigned long long>(info.st_size);
  if (size > max_bytes) too_large(max_bytes);
  // One string of the file's size, then whatever the file grew by while it was read.
  std::string text(static_cast<std::size_t>(size), '\0');
  text.resize(read_into(fd.get(), text, 0));
  std::string more(65536, '\0');
  while (const std::size_t got = read_into(fd.get(), more, 0)) {
    if (text.size() + got > max_bytes) too_large(max_bytes);
    text.append(more, 0, got);
    if (got < more.size()) break;
  }
  return text;
}

}  // namespace cpe
