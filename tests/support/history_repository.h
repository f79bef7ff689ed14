// What a history folder holds, read with libgit2 as any git tool would: every object's content
// (so a test can look for a value in every blob) and the files and modes on disk.
#pragma once

#include <git2.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cpe::testing {

// The content of every object of the repository at `dir` (blobs, trees, commits).
inline std::vector<std::string> every_object(const std::filesystem::path& dir) {
  git_libgit2_init();
  std::vector<std::string> contents;
  git_repository* repository = nullptr;
  if (git_repository_open_bare(&repository, dir.c_str()) == 0) {
    git_odb* odb = nullptr;
    git_repository_odb(&odb, repository);
    struct Walk {
      git_odb* odb;
      std::vector<std::string>* out;
    } walk{odb, &contents};
    git_odb_foreach(
        odb,
        [](const git_oid* id, void* payload) {
          auto* w = static_cast<Walk*>(payload);
          git_odb_object* object = nullptr;
          if (git_odb_read(&object, w->odb, id) == 0) {
            w->out->emplace_back(static_cast<const char*>(git_odb_object_data(object)),
                                 git_odb_object_size(object));
            git_odb_object_free(object);
          }
          return 0;
        },
        &walk);
    git_odb_free(odb);
    git_repository_free(repository);
  }
  git_libgit2_shutdown();
  return contents;
}

// Makes an empty bare repository at `dir`, as the shop's server holds one.
inline void make_bare_repository(const std::filesystem::path& dir) {
  git_libgit2_init();
  git_repository* repository = nullptr;
  if (git_repository_init(&repository, dir.c_str(), 1) == 0) git_repository_free(repository);
  git_libgit2_shutdown();
}

// The commit id at refs/heads/`branch` of the repository at `dir`, and the number of commits
// from it back to the first; {"", 0} when there is no such branch.
struct BranchHistory {
  std::string tip;
  int commits = 0;
  std::vector<std::string> messages;  // newest first
};

inline BranchHistory branch_history(const std::filesystem::path& dir, const std::string& branch) {
  git_libgit2_init();
  BranchHistory history;
  git_repository* repository = nullptr;
  if (git_repository_open_bare(&repository, dir.c_str()) == 0) {
    git_oid tip{};
    if (git_reference_name_to_id(&tip, repository, ("refs/heads/" + branch).c_str()) == 0) {
      char text[GIT_OID_HEXSZ + 1] = {};
      git_oid_tostr(text, sizeof text, &tip);
      history.tip = text;
      git_revwalk* walk = nullptr;
      git_revwalk_new(&walk, repository);
      git_revwalk_push(walk, &tip);
      git_oid id{};
      while (git_revwalk_next(&id, walk) == 0) {
        ++history.commits;
        git_commit* commit = nullptr;
        if (git_commit_lookup(&commit, repository, &id) == 0) {
          history.messages.emplace_back(git_commit_message(commit));
          git_commit_free(commit);
        }
      }
      git_revwalk_free(walk);
    }
    git_repository_free(repository);
  }
  git_libgit2_shutdown();
  return history;
}

// Every file and folder below `dir` whose mode lets anyone but the owner in.
inline std::vector<std::string> open_to_others(const std::filesystem::path& dir) {
  std::vector<std::string> open;
  const auto check = [&open](const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode) && (info.st_mode & 077) != 0) {
      open.push_back(path.string());
    }
  };
  check(dir);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) check(entry.path());
  return open;
}

}  // namespace cpe::testing
