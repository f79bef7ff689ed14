#include "files/atomic_write.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace cpe {
namespace {

constexpr std::size_t kSuffixLength = 6;
constexpr char kSuffixAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A little before this process started: a temporary file of ours untouched since then was left
// by an earlier run that ended before its rename (killed, or the machine went down). The margin
// covers file systems whose time stamps are coarser than the clock.
const std::filesystem::file_time_type kProcessStart =
    std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);

[[noreturn]] void fail(const std::filesystem::path& path, const char* what, int error) {
  throw FileWriteError("cannot write " + path.string() + ": " + what + ": " + std::strerror(error));
}

std::string temporary_prefix(const std::filesystem::path& path) {
  return "." + path.filename().string() + ".";
}

bool is_temporary_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (std::strchr(kSuffixAlphabet, name[i]) == nullptr || name[i] == '\0') return false;
  }
  return true;
}

// Removes the temporary files of earlier writes of `path` that never got to their rename: ours
// (same name pattern, owned by this user, regular files) and untouched since before this process
// started, so that a write going on in another process is never disturbed.
void remove_stale_temporaries(const std::filesystem::path& dir, const std::filesystem::path& path,
                              FileSystem& files) {
  const std::string prefix = temporary_prefix(path);
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!is_temporary_name(name, prefix)) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      continue;
    }
    std::error_code time_error;
    const auto modified = std::filesystem::last_write_time(it->path(), time_error);
    if (!time_error && modified < kProcessStart) files.unlink(it->path().string());
  }
}

// Creates a new temporary file beside the target with the target's final mode: 0600 for
// owner_only, the usual mode under the process's umask otherwise (the kernel applies it).
int create_temporary(const std::filesystem::path& dir, const std::filesystem::path& path,
                     FileAccess access, std::string& temp, FileSystem& files) {
  const mode_t mode = access == FileAccess::owner_only ? 0600 : 0666;
  const std::string prefix = (dir / temporary_prefix(path)).string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kSuffixLength];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      fail(path, "cannot create a temporary file beside it", errno);
    }
    temp = prefix;
    for (const unsigned char byte : random) temp += kSuffixAlphabet[byte % 62];
    const int fd = files.create_new(temp, mode);
    if (fd >= 0) {
      // A umask that takes the owner's own bits must not make token.json unreadable to its owner.
      if (access == FileAccess::owner_only) files.set_mode(fd, 0600);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  fail(path, "cannot create a temporary file beside it", errno);
}

// The rename is only lasting once the folder's entry is on disk too.
void sync_folder(const std::filesystem::path& dir, const std::filesystem::path& path,
                 FileSystem& files) {
  const int fd = files.open_folder(dir.string());
  if (fd < 0) fail(path, "cannot open its folder to flush it to disk", errno);
  const int rc = files.sync(fd);
  const int error = errno;
  files.close(fd);
  if (rc != 0 && error != EINVAL) fail(path, "flush of its folder to disk failed", error);
}

}  // namespace

void write_file_atomically(const std::filesystem::path& path, std::string_view content,
                           FileAccess access) {
  write_file_atomically(path, content, access, system_file_system());
}

void write_file_atomically(const std::filesystem::path& path, std::string_view content,
                           FileAccess access, FileSystem& files) {
  write_file_atomically(
      path, [content](const FileSink& write) { write(content); }, access, files);
}

void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(const FileSink&)>& produce, FileAccess access) {
  write_file_atomically(path, produce, access, system_file_system());
}

void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(const FileSink&)>& produce, FileAccess access,
                           FileSystem& files) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  remove_stale_temporaries(dir, path, files);
  std::string temp;
  const int fd = create_temporary(dir, path, access, temp, files);

  const auto abandon = [&](const char* what) {
    const int error = errno;
    files.close(fd);
    files.unlink(temp);
    fail(path, what, error);
  };
  const FileSink write = [&](std::string_view piece) {
    std::size_t written = 0;
    while (written < piece.size()) {
      const ssize_t n = files.write(fd, piece.data() + written, piece.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        abandon("write failed");
      }
      written += static_cast<std::size_t>(n);
    }
  };
  try {
    produce(write);
  } catch (const FileWriteError&) {
    throw;  // abandon() has cleaned up
  } catch (...) {
    // The producer gave up (a stop, a fault in what it writes): nothing of it stays.
    files.close(fd);
    files.unlink(temp);
    throw;
  }
  // The data must be on disk before the new name points at it, or a power cut after the rename
  // leaves an empty or partial file under the final name.
  if (files.sync(fd) != 0) abandon("flush to disk failed");
  if (files.close(fd) != 0) {
    const int error = errno;
    files.unlink(temp);
    fail(path, "close failed", error);
  }
  if (files.rename(temp, path.string()) != 0) {
    const int error = errno;
    files.unlink(temp);
    fail(path, "rename over the target failed", error);
  }
  sync_folder(dir, path, files);
}

}  // namespace cpe
