// The history folder: a bare git repository (no work tree, so nothing but git's own files), one
// branch per workstation (workstations/WORKSTATION), one commit per recorded batch of runs, each
// run in its own folder runs/YYYY/MM/DD/RUN-ID/. Created on first use with its folders 0700 and
// its files 0600, since it holds customers' configurations. Several processes may write one
// history: a commit whose branch another writer holds or has moved is made again on the new tip.
// One store is used by one thread at a time.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/history_error.h"
#include "history/run_files.h"
#include "history/run_record.h"

struct git_repository;

namespace cpe {

// "workstations/NAME", NAME the workstation with every character that cannot be in a branch name
// (anything but letters, digits, "-", "_" and ".") as "-".
std::string workstation_branch(const std::string& workstation);

// A run as the history holds it.
struct StoredRun {
  std::string branch;    // "workstations/NAME"
  std::string run_id;    // the name of its folder
  std::string run_json;  // the text of its run.json
};

// A run's folder with every file in it.
struct StoredRunFolder {
  std::string branch;
  std::string folder;  // "runs/YYYY/MM/DD/RUN-ID"
  std::vector<RunFile> files;
  const RunFile* file(std::string_view name) const;
};

// The days (UTC) a listing covers, as "YYYYMMDD"; empty: no bound.
struct DayRange {
  std::string first;
  std::string last;
};

struct CommitOutcome {
  std::string commit_id;  // hex
  std::string branch;
  std::vector<std::string> notes;  // files of a run that could not be stored (run_files.h)
};

class HistoryStore {
 public:
  // The history at `dir`, created when there is none. Throws HistoryError.
  static HistoryStore open_or_create(const std::filesystem::path& dir);
  // The history at `dir` for reading; nullopt when `dir` does not exist. Throws HistoryError for
  // a folder that is no history.
  static std::optional<HistoryStore> open_existing(const std::filesystem::path& dir);

  HistoryStore(HistoryStore&& other) noexcept;
  HistoryStore& operator=(HistoryStore&& other) noexcept;
  ~HistoryStore();

  const std::filesystem::path& dir() const { return dir_; }

  // Records `records`, all of one workstation, as one commit on top of its branch's tip. A branch
  // held by another writer (its lock file) or moved meanwhile is tried again for `lock_wait`.
  // Throws HistoryError; std::invalid_argument for a record without a RUN-ID or report.
  CommitOutcome commit(std::span<const RunRecord> records,
                       std::chrono::milliseconds lock_wait = std::chrono::seconds(10));

  // The branches of the history, "workstations/NAME".
  std::vector<std::string> branches() const;
  // Every run on every branch within `days`.
  std::vector<StoredRun> runs(const DayRange& days = {}) const;
  // The run `run_id` (the first branch that holds it), nullopt when no branch does. Throws
  // std::invalid_argument for a text that is no RUN-ID.
  std::optional<StoredRunFolder> find_run(const std::string& run_id) const;

  // For the push (history_push.h).
  git_repository* repository() const { return repository_; }

 private:
  HistoryStore(std::filesystem::path dir, git_repository* repository);
  void close();

  std::filesystem::path dir_;
  git_repository* repository_ = nullptr;
};

// Where a run's two dumps are, for the diff of a RUN-ID.
struct ExtractedRunDumps {
  std::filesystem::path before;  // empty when the run has no before.json
  std::filesystem::path after;   // empty when the run has no after.json
};

// Writes the dumps of run `run_id` of the history at `history_dir` into `into` (made 0700 when
// missing; files 0600) as RUN-ID.before.json and RUN-ID.after.json. nullopt when the history
// holds no such run. Throws HistoryError, std::invalid_argument for a text that is no RUN-ID.
std::optional<ExtractedRunDumps> extract_run_dumps(const std::filesystem::path& history_dir,
                                                   const std::string& run_id,
                                                   const std::filesystem::path& into);

}  // namespace cpe
