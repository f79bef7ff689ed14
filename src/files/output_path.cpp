#include "files/output_path.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/descriptor.h"

namespace cpe {
namespace fs = std::filesystem;
namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

fs::path folder_of(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// A link is followed only when nobody but this user or root could have made it point where it
// points: its owner is one of them, and no other user may add or replace names in its folder. A
// sticky folder (/tmp) counts as writable by others too: its other users may still have put the
// link there first.
bool link_may_be_followed(const fs::path& link, const struct stat& info) {
  if (info.st_uid != ::geteuid() && info.st_uid != 0) return false;
  struct stat folder {};
  if (::stat(folder_of(link).c_str(), &folder) != 0) return false;
  return (folder.st_mode & S_IWOTH) == 0;
}

// The links among the folders on the way to `path` that may not be followed: the kernel follows
// those, so they are judged as the last name is.
std::optional<std::string> folder_link_problem(const fs::path& path) {
  fs::path prefix;
  const fs::path folder = path.parent_path();
  for (const fs::path& part : folder) {
    prefix /= part;
    struct stat info {};
    if (::lstat(prefix.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) continue;
    if (!link_may_be_followed(prefix, info)) {
      return prefix.string() + " is a link the tool will not follow";
    }
  }
  return std::nullopt;
}

// An open file of this process named through /proc (/dev/stdout leads there): what it names is
// not a path to replace but a descriptor to write into.
bool in_proc(const fs::path& link) {
  struct statfs info {};
  return ::statfs(folder_of(link).c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

std::optional<std::string> kind_problem(const std::string& path, mode_t mode) {
  if (S_ISDIR(mode)) return "the save path names a folder, not a file: " + path;
  if (S_ISBLK(mode)) {
    return path + " is a block device, which the tool does not write into; choose another file";
  }
  if (S_ISSOCK(mode)) {
    return path + " is a socket, which the tool does not write into; choose another file";
  }
  if (!S_ISREG(mode) && !S_ISCHR(mode) && !S_ISFIFO(mode)) {
    return path + " is not a file the tool can write into; choose another file";
  }
  return std::nullopt;
}

// The folder that takes the temporary file and the rename must exist and take new files.
std::optional<std::string> folder_problem(const fs::path& target) {
  const fs::path folder = folder_of(target);
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (error || !fs::exists(status)) {
    return "the folder to save in does not exist: " + folder.string() + looked_in(folder);
  }
  if (!fs::is_directory(status)) return "the folder to save in is not a folder: " + folder.string();
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return "cannot write in the folder to save in: " + folder.string() + ": " +
           std::strerror(errno);
  }
  return std::nullopt;
}

// Follows the links of `path` one by one, each judged before it is followed.
std::optional<std::string> resolve(const std::string& path, OutputTarget& target) {
  fs::path current(path);
  for (int links = 0;; ++links) {
    if (auto problem = folder_link_problem(current)) return problem;
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT && errno != ENOTDIR && errno != EACCES) {
        return "cannot look at " + path + ": " + std::strerror(errno);
      }
      // Nothing there (or nothing to be seen): the folder's checks tell why it cannot be made.
      target = {OutputKind::new_file, current};
      return folder_problem(current);
    }
    if (!S_ISLNK(info.st_mode)) {
      if (auto problem = kind_problem(path, info.st_mode)) return problem;
      if (S_ISREG(info.st_mode)) {
        target = {OutputKind::regular_file, current};
        return folder_problem(current);
      }
      target = {OutputKind::stream, current};
      return std::nullopt;
    }
    if (!link_may_be_followed(current, info)) return path + " is a link the tool will not follow";
    if (links == kMaxLinks) return path + " leads through too many links; choose another file";
    if (in_proc(current)) {
      struct stat opened {};
      if (::stat(current.c_str(), &opened) != 0) {
        return "cannot look at " + path + ": " + std::strerror(errno);
      }
      if (auto problem = kind_problem(path, opened.st_mode)) return problem;
      target = {S_ISREG(opened.st_mode) ? OutputKind::descriptor : OutputKind::stream, current};
      return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t got = ::readlink(current.c_str(), text.data(), text.size());
    if (got < 0) return "cannot look at " + path + ": " + std::strerror(errno);
    text.resize(static_cast<std::size_t>(got));
    const fs::path next(text);
    current = next.is_absolute() ? next : folder_of(current) / next;
  }
}

// Opens a device, FIFO or open file for writing: never created, never truncated, never waited
// for (a FIFO without a reader fails at once with ENXIO).
int open_for_writing(const fs::path& path, OutputKind kind) {
  const int flags = kind == OutputKind::descriptor ? O_WRONLY | O_APPEND : O_WRONLY | O_NONBLOCK;
  return ::open(path.c_str(), flags | O_NOCTTY | O_CLOEXEC);
}

std::string open_problem(const std::string& path, int error) {
  if (error == ENXIO) {
    return path +
           " is a FIFO that no program reads; start its reader first, or choose another "
           "file";
  }
  return "cannot write into " + path + ": " + std::strerror(error);
}

[[noreturn]] void fail(const fs::path& path, const std::string& why) {
  throw FileWriteError("cannot write " + path.string() + ": " + why);
}

void write_into(const fs::path& path, const OutputTarget& target,
                const std::function<void(const FileSink&)>& produce) {
  Descriptor fd(open_for_writing(target.written, target.kind));
  if (fd.get() < 0) fail(path, open_problem(path.string(), errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail(path, std::strerror(errno));
  if (auto problem = kind_problem(path.string(), info.st_mode)) fail(path, *problem);
  // Opened without waiting; the content itself is written at the reader's pace.
  if (target.kind == OutputKind::stream) {
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
      fail(path, std::strerror(errno));
    }
  }
  const FileSink write = [&](std::string_view piece) {
    std::size_t written = 0;
    while (written < piece.size()) {
      const ssize_t n = ::write(fd.get(), piece.data() + written, piece.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(path, std::string("write failed: ") + std::strerror(errno));
      written += static_cast<std::size_t>(n);
    }
  };
  produce(write);
  if (fd.close() != 0) fail(path, std::string("close failed: ") + std::strerror(errno));
}

}  // namespace

std::string looked_in(const fs::path& path) {
  if (path.is_absolute()) return "";
  std::error_code error;
  const fs::path here = fs::current_path(error);
  if (error) return "";
  return " (looked for in " + here.string() + ")";
}

std::optional<std::string> output_path_problem(const std::string& path, OutputTarget* target) {
  if (path.empty()) return "no file is named";
  if (path.back() == '/') return "the save path names a folder, not a file: " + path;
  OutputTarget found;
  if (auto problem = resolve(path, found)) return problem;
  if (target) *target = found;
  return std::nullopt;
}

// Where a path leads for the comparison with the files of the run: the same inode, else (one of
// them not there yet) the same canonical path.
struct OutputPaths::Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string canonical;

  explicit Identity(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      exists = true;
      device = info.st_dev;
      inode = info.st_ino;
    }
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    canonical = (error ? absolute.lexically_normal() : resolved).string();
  }

  bool same_as(const Identity& other) const {
    if (exists && other.exists) return device == other.device && inode == other.inode;
    return canonical == other.canonical;
  }
};

OutputPaths::OutputPaths(const std::vector<NamedFile>& inputs) {
  for (const NamedFile& file : inputs) add_input(file);
}

OutputPaths::~OutputPaths() {
  for (const int fd : held_) ::close(fd);
}

void OutputPaths::add_input(const NamedFile& file) {
  if (file.path.empty()) return;
  const Identity identity{fs::path(file.path)};
  // The first file named keeps its role: "the sheet of jobs file line 1" for a sheet many share.
  if (identity.exists) {
    by_inode_.emplace(std::pair{identity.device, identity.inode}, file.role);
  } else {
    missing_by_path_.emplace(identity.canonical, file.role);
  }
  by_path_.emplace(identity.canonical, file.role);
}

const std::string* OutputPaths::known_as(const Identity& output) const {
  if (output.exists) {
    if (const auto found = by_inode_.find({output.device, output.inode});
        found != by_inode_.end()) {
      return &found->second;
    }
    const auto found = missing_by_path_.find(output.canonical);
    return found == missing_by_path_.end() ? nullptr : &found->second;
  }
  const auto found = by_path_.find(output.canonical);
  return found == by_path_.end() ? nullptr : &found->second;
}

std::optional<std::string> OutputPaths::check(const std::string& path, const std::string& role,
                                              const std::vector<NamedFile>& also) {
  OutputTarget target;
  if (auto problem = output_path_problem(path, &target)) return problem;
  // A character device (/dev/null, a terminal) is no file an output could destroy: several
  // outputs may go to one.
  struct stat info {};
  const bool device = ::stat(target.written.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
  if (!device) {
    const Identity output(target.written);
    for (const NamedFile& file : also) {
      if (!file.path.empty() && output.same_as(Identity(fs::path(file.path)))) {
        return path + " is also " + file.role + "; choose another file";
      }
    }
    if (const std::string* known = known_as(output)) {
      return path + " is also " + *known + "; choose another file";
    }
  }
  if (target.kind == OutputKind::stream || target.kind == OutputKind::descriptor) {
    const int fd = open_for_writing(target.written, target.kind);
    if (fd < 0) return open_problem(path, errno);
    held_.push_back(fd);
  }
  add_input({path, role});
  return std::nullopt;
}

void write_output_file(const fs::path& path, const std::function<void(const FileSink&)>& produce,
                       FileAccess access) {
  OutputTarget target;
  if (auto problem = output_path_problem(path.string(), &target)) fail(path, *problem);
  switch (target.kind) {
    case OutputKind::new_file:
    case OutputKind::regular_file:
      // Beside the file itself: a followed link keeps pointing at the new content.
      write_file_atomically(target.written, produce, access);
      return;
    case OutputKind::stream:
    case OutputKind::descriptor:
      write_into(path, target, produce);
      return;
  }
}

void write_output_file(const fs::path& path, std::string_view content, FileAccess access) {
  write_output_file(
      path, [content](const FileSink& write) { write(content); }, access);
}

}  // namespace cpe
