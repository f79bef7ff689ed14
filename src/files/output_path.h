// The one guard of every file the tool writes where the operator said (the saved dump, a
// report, a batch's failed jobs, a kept dump): it never replaces a file the run reads, never
// replaces a symbolic link by a plain file, follows no link that another user could have put
// there, and writes into a character device or a FIFO instead of replacing it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/atomic_write.h"

namespace cpe {

// A file that an output path must not name, and how a refusal calls it ("the sheet", "the
// password file", "the save path of jobs file line 3").
// " (looked for in /the/working/folder)" for a relative path, so that a technician who started
// the tool from another folder sees where a file was expected; empty for an absolute one.
std::string looked_in(const std::filesystem::path& path);

struct NamedFile {
  std::string path;
  std::string role;
};

// What a path leads to once its links have been followed.
enum class OutputKind {
  new_file,      // nothing stands there yet: created
  regular_file,  // replaced atomically, in the folder of the file itself
  stream,        // a character device or a FIFO: written into, never created or truncated
  descriptor,    // an open file of this process (/proc/self/fd/N, /dev/stdout): appended to
};

struct OutputTarget {
  OutputKind kind = OutputKind::new_file;
  // Where the write goes: a followed link's final target, else the path as given.
  std::filesystem::path written;
};

// Why `path` cannot take an output, known without opening it, or nullopt with `target` filled
// in. Refused: a path ending in "/" or naming a folder, a block device, a socket, a link (the
// last name or any folder on the way) that is owned by neither this user nor root or that lies
// in a folder others may write in (a sticky one such as /tmp included), a folder to write in
// that is missing, no folder or not writable.
std::optional<std::string> output_path_problem(const std::string& path,
                                               OutputTarget* target = nullptr);

// The checks of the output paths of one run or batch. Each path is compared with the inputs
// and with the outputs checked before it; a character device or a FIFO is opened (without
// blocking) to learn that it can be written and that a FIFO has a reader, and held open while
// the guard lives, so that a FIFO's reader does not see its end between the check and the write.
class OutputPaths {
 public:
  explicit OutputPaths(const std::vector<NamedFile>& inputs);
  ~OutputPaths();
  OutputPaths(const OutputPaths&) = delete;
  OutputPaths& operator=(const OutputPaths&) = delete;
  OutputPaths(OutputPaths&&) = delete;
  OutputPaths& operator=(OutputPaths&&) = delete;

  // Why `path` cannot take an output (output_path_problem, "PATH is also the ROLE; choose
  // another file" for a file of `also` or of the files checked before, a FIFO without a reader),
  // or nullopt. A path that passes counts, as `role`, among the files of the paths checked after
  // it; `also` is compared with this path only.
  std::optional<std::string> check(const std::string& path, const std::string& role,
                                   const std::vector<NamedFile>& also = {});

  // Adds a file that the paths checked after this call must not name.
  void add_input(const NamedFile& file);

 private:
  struct Identity;
  // The role of the first file named that `output` is, or null.
  const std::string* known_as(const Identity& output) const;

  // The files an output may not name, by inode (those that exist) and by canonical path (all,
  // and those not there when named): a batch of many jobs is checked in n log n.
  std::map<std::pair<dev_t, ino_t>, std::string> by_inode_;
  std::map<std::string, std::string> by_path_;
  std::map<std::string, std::string> missing_by_path_;
  std::vector<int> held_;
};

// Writes the content made by `produce` to `path` through the guard: checked again as
// output_path_problem does, then written atomically where the path leads (a regular file or a
// new one, with `access`), or into the device, FIFO or open file that stands there. Throws
// FileWriteError ("cannot write PATH: ..."); whatever `produce` throws goes on to the caller.
void write_output_file(const std::filesystem::path& path,
                       const std::function<void(const FileSink&)>& produce,
                       FileAccess access = FileAccess::normal);
void write_output_file(const std::filesystem::path& path, std::string_view content,
                       FileAccess access = FileAccess::normal);

}  // namespace cpe
