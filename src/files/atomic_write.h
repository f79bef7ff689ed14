// Writes a whole file so that readers see either the old content or the new one: the text goes
// to a temporary file beside the target (".<name>.XXXXXX", created with the file's final mode),
// is flushed to disk, then renamed over the target, and the folder is flushed as well. Temporary
// files that an earlier process left beside the target (it was killed before its rename) are
// removed first.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "files/file_system.h"

namespace cpe {

class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FileAccess { normal, owner_only };

// Replaces `path` with `content`. On failure the target is untouched, no temporary file is left
// behind, and FileWriteError names the path and the system's reason. With `owner_only` the
// file is created readable and writable by its owner alone (mode 0600).
void write_file_atomically(const std::filesystem::path& path, std::string_view content,
                           FileAccess access = FileAccess::normal);
// The same through `files` (tests stand in for the disk).
void write_file_atomically(const std::filesystem::path& path, std::string_view content,
                           FileAccess access, FileSystem& files);

// Writes one piece of the content.
using FileSink = std::function<void(std::string_view)>;

// The same for content made piece by piece, so it is never held whole: `produce` hands every
// piece to the sink in order. Whatever `produce` throws leaves the target untouched and no
// temporary file, and goes on to the caller.
void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(const FileSink&)>& produce,
                           FileAccess access = FileAccess::normal);
// The same through `files`.
void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(const FileSink&)>& produce, FileAccess access,
                           FileSystem& files);

}  // namespace cpe
