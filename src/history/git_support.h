// Owning handles for libgit2's objects and the check that turns its error codes into
// HistoryError, for the history's own files only (libgit2's headers stay out of the others).
#pragma once

#include <git2.h>

#include <memory>
#include <string>

#include "history/history_error.h"

namespace cpe::git {

// Keeps libgit2 initialised while it lives (libgit2 counts its users).
class Library {
 public:
  Library() { git_libgit2_init(); }
  ~Library() { git_libgit2_shutdown(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};

using Repository = std::unique_ptr<git_repository, Deleter<git_repository, git_repository_free>>;
using Tree = std::unique_ptr<git_tree, Deleter<git_tree, git_tree_free>>;
using TreeBuilder =
    std::unique_ptr<git_treebuilder, Deleter<git_treebuilder, git_treebuilder_free>>;
using Commit = std::unique_ptr<git_commit, Deleter<git_commit, git_commit_free>>;
using Reference = std::unique_ptr<git_reference, Deleter<git_reference, git_reference_free>>;
using Blob = std::unique_ptr<git_blob, Deleter<git_blob, git_blob_free>>;
using Signature = std::unique_ptr<git_signature, Deleter<git_signature, git_signature_free>>;
using Odb = std::unique_ptr<git_odb, Deleter<git_odb, git_odb_free>>;
using Remote = std::unique_ptr<git_remote, Deleter<git_remote, git_remote_free>>;
using Config = std::unique_ptr<git_config, Deleter<git_config, git_config_free>>;
using ReferenceIterator =
    std::unique_ptr<git_reference_iterator,
                    Deleter<git_reference_iterator, git_reference_iterator_free>>;

// libgit2's message for its last error on this thread, or `fallback`.
std::string last_error(const std::string& fallback = "unknown error");

// Throws HistoryError("WHAT: libgit2's message") when `code` is below 0.
void check(int code, const std::string& what);

}  // namespace cpe::git
