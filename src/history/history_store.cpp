#include "history/history_store.h"

#include <fcntl.h>
#include <git2/sys/odb_backend.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <random>
#include <thread>

#include "history/git_support.h"

namespace cpe {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kPrivateFolder = fs::perms::owner_all;
constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;
// Loose objects are written with the fastest compression (a dump compresses well enough at level
// 1) and not synced as libgit2 writes them, one after the other: the commit's objects are synced
// together before the branch names it (objects_on_disk).
constexpr int kObjectCompression = 1;
constexpr int kOwnBackendPriority = 100;

std::string oid_text(const git_oid& oid) {
  char text[GIT_OID_HEXSZ + 1] = {};
  git_oid_tostr(text, sizeof text, &oid);
  return text;
}

// Folders 0700 and files 0600 below `dir` (libgit2 makes them as the umask allows).
void make_private(const fs::path& dir) {
  std::error_code error;
  fs::permissions(dir, kPrivateFolder, error);
  for (auto it = fs::recursive_directory_iterator(dir, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    const fs::file_status status = it->symlink_status(ignored);
    if (fs::is_directory(status)) {
      fs::permissions(it->path(), kPrivateFolder, ignored);
    } else if (fs::is_regular_file(status)) {
      fs::permissions(it->path(), kPrivateFile, ignored);
    }
  }
}

// The ref file of `branch` and the folders between it and refs/, after an update.
void make_ref_private(const fs::path& dir, const std::string& branch) {
  std::error_code ignored;
  fs::path file = dir / "refs" / "heads" / branch;
  fs::permissions(file, kPrivateFile, ignored);
  for (fs::path folder = file.parent_path(); folder != dir && folder.has_relative_path();
       folder = folder.parent_path()) {
    fs::permissions(folder, kPrivateFolder, ignored);
    if (folder.filename() == "refs") break;
  }
  fs::permissions(dir / "packed-refs", kPrivateFile, ignored);
}

// Objects written by this store: fsynced, private, quickly compressed.
void use_private_objects(git_repository* repository, const fs::path& dir) {
  git_odb* odb_raw = nullptr;
  git::check(git_repository_odb(&odb_raw, repository), "cannot open the history's objects");
  const git::Odb odb(odb_raw);
  git_odb_backend* backend = nullptr;
  git::check(
      git_odb_backend_loose(&backend, (dir / "objects").c_str(), kObjectCompression, 0, 0700, 0600),
      "cannot open the history's objects");
  if (const int code = git_odb_add_backend(odb.get(), backend, kOwnBackendPriority); code < 0) {
    backend->free(backend);
    git::check(code, "cannot open the history's objects");
  }
}

git_repository* open_repository(const fs::path& dir) {
  git_repository* repository = nullptr;
  const int code = git_repository_open_ext(
      &repository, dir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH | GIT_REPOSITORY_OPEN_BARE, nullptr);
  if (code == GIT_ENOTFOUND) {
    throw HistoryError(dir.string() + " is not a history (no git repository there)");
  }
  git::check(code, "cannot open the history " + dir.string());
  return repository;
}

bool is_empty_folder(const fs::path& dir) {
  std::error_code error;
  return fs::is_directory(dir, error) && fs::is_empty(dir, error) && !error;
}

// Made in a folder of its own beside `dir` and renamed into place, so that another writer never
// opens a half-made history: the first rename wins, the others open what it made.
git_repository* create_repository(const fs::path& dir) {
  std::error_code error;
  const fs::path parent = dir.has_parent_path() ? dir.parent_path() : fs::path(".");
  fs::create_directories(parent, error);
  if (error) throw HistoryError("cannot create " + dir.string() + ": " + error.message());
  std::random_device seed;
  const fs::path making = parent / ("." + dir.filename().string() + ".new-" +
                                    std::to_string(::getpid()) + "-" + std::to_string(seed()));
  git_repository_init_options options{};
  git_repository_init_options_init(&options, GIT_REPOSITORY_INIT_OPTIONS_VERSION);
  options.flags = GIT_REPOSITORY_INIT_BARE | GIT_REPOSITORY_INIT_MKPATH;
  options.description = "cpe-configure: the history of router visits";
  git_repository* made = nullptr;
  const int code = git_repository_init_ext(&made, making.c_str(), &options);
  if (code < 0) {
    const std::string reason = git::last_error();
    fs::remove_all(making, error);
    throw HistoryError("cannot create " + dir.string() + ": " + reason);
  }
  git_repository_free(made);
  make_private(making);
  // rename() replaces an empty folder and refuses one that holds anything.
  if (::rename(making.c_str(), dir.c_str()) != 0) {
    const int reason = errno;
    fs::remove_all(making, error);
    if (reason != ENOTEMPTY && reason != EEXIST) {
      throw HistoryError("cannot create " + dir.string() + ": " + std::strerror(reason));
    }
  }
  return open_repository(dir);
}

// The loose object files of `written` and the folders that name them are on the disk, so that
// a branch never names a commit whose objects a power cut could lose. Synced side by side: the
// file system gathers fsyncs that come together into one journal commit, and, unlike a sync of
// the whole file system, none of them waits for what other programs have written meanwhile.
void objects_on_disk(const fs::path& dir, const std::vector<git_oid>& written) {
  std::vector<fs::path> paths;
  std::vector<fs::path> folders{dir / "objects"};
  for (const git_oid& id : written) {
    const std::string hex = oid_text(id);
    const fs::path folder = dir / "objects" / hex.substr(0, 2);
    paths.push_back(folder / hex.substr(2));
    folders.push_back(folder);
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  paths.insert(paths.end(), folders.begin(), folders.end());

  const std::size_t threads = std::min<std::size_t>(paths.size(), 16);
  std::vector<std::string> failures(threads);
  const auto sync_some = [&](std::size_t first) {
    for (std::size_t i = first; i < paths.size() && failures[first].empty(); i += threads) {
      const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::fsync(fd) != 0) {
        failures[first] =
            "cannot write " + paths[i].string() + " to the disk: " + std::strerror(errno);
      }
      if (fd >= 0) ::close(fd);
    }
  };
  {
    std::vector<std::jthread> workers;
    for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(sync_some, t);
    if (threads > 0) sync_some(0);
  }
  for (const std::string& failure : failures) {
    if (!failure.empty()) throw HistoryError(failure);
  }
}

void sleep_a_little(std::mt19937& random) {
  std::uniform_int_distribution<int> millis(2, 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(millis(random)));
}

// The tree `base` (may be null) with the tree `leaf` at `path` (folders made as needed).
git_oid tree_with(git_repository* repository, const git_tree* base,
                  std::span<const std::string> path, const git_oid& leaf,
                  std::vector<git_oid>& written) {
  git_treebuilder* raw = nullptr;
  git::check(git_treebuilder_new(&raw, repository, base), "cannot build the run's folder");
  const git::TreeBuilder builder(raw);
  git_oid child = leaf;
  if (path.size() > 1) {
    git::Tree below;
    if (base != nullptr) {
      const git_tree_entry* entry = git_tree_entry_byname(base, path.front().c_str());
      if (entry != nullptr && git_tree_entry_type(entry) == GIT_OBJECT_TREE) {
        git_tree* found = nullptr;
        git::check(git_tree_lookup(&found, repository, git_tree_entry_id(entry)),
                   "cannot read the history's folder " + path.front());
        below.reset(found);
      }
    }
    child = tree_with(repository, below.get(), path.subspan(1), leaf, written);
  }
  git::check(git_treebuilder_insert(nullptr, builder.get(), path.front().c_str(), &child,
                                    GIT_FILEMODE_TREE),
             "cannot build the run's folder");
  git_oid tree{};
  git::check(git_treebuilder_write(&tree, builder.get()), "cannot write the run's folder");
  written.push_back(tree);
  return tree;
}

// The folder of one run: its files as blobs.
git_oid run_tree(git_repository* repository, const RunFiles& files, std::vector<git_oid>& written) {
  git_treebuilder* raw = nullptr;
  git::check(git_treebuilder_new(&raw, repository, nullptr), "cannot build the run's folder");
  const git::TreeBuilder builder(raw);
  for (const RunFile& file : files.files) {
    git_oid blob{};
    git::check(
        git_blob_create_from_buffer(&blob, repository, file.content.data(), file.content.size()),
        "cannot write " + file.name);
    written.push_back(blob);
    git::check(
        git_treebuilder_insert(nullptr, builder.get(), file.name.c_str(), &blob, GIT_FILEMODE_BLOB),
        "cannot build the run's folder");
  }
  git_oid tree{};
  git::check(git_treebuilder_write(&tree, builder.get()), "cannot write the run's folder");
  written.push_back(tree);
  return tree;
}

// The files of every run, made side by side: the runs of a batch that end together arrive
// together, and reading and cleaning their dumps is most of a commit's time. Only the writing of
// the objects that follows needs the repository, one writer at a time.
std::vector<RunFiles> prepared_files(std::span<const RunRecord> records) {
  std::vector<RunFiles> files(records.size());
  const std::size_t threads =
      std::min<std::size_t>(records.size(), std::max(1U, std::thread::hardware_concurrency()));
  std::vector<std::exception_ptr> failures(threads);
  const auto prepare = [&](std::size_t first) {
    try {
      for (std::size_t i = first; i < records.size(); i += threads)
        files[i] = run_files(records[i]);
    } catch (...) {
      // Carried to the committing thread, which throws it as if it had made the files itself.
      failures[first] = std::current_exception();
    }
  };
  if (threads <= 1) {
    prepare(0);
  } else {
    std::vector<std::jthread> workers;
    for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(prepare, t);
    prepare(0);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return files;
}

git::Tree tree_of_branch(git_repository* repository, const std::string& branch) {
  git_oid tip{};
  if (git_reference_name_to_id(&tip, repository, ("refs/heads/" + branch).c_str()) < 0) {
    return nullptr;
  }
  git_commit* commit = nullptr;
  git::check(git_commit_lookup(&commit, repository, &tip), "cannot read the branch " + branch);
  const git::Commit owned(commit);
  git_tree* tree = nullptr;
  git::check(git_commit_tree(&tree, owned.get()), "cannot read the branch " + branch);
  return git::Tree(tree);
}

// The entry `name` of `tree` as a tree, or null.
git::Tree subtree(git_repository* repository, const git_tree* tree, const std::string& name) {
  const git_tree_entry* entry = git_tree_entry_byname(tree, name.c_str());
  if (entry == nullptr || git_tree_entry_type(entry) != GIT_OBJECT_TREE) return nullptr;
  git_tree* found = nullptr;
  git::check(git_tree_lookup(&found, repository, git_tree_entry_id(entry)),
             "cannot read the history's folder " + name);
  return git::Tree(found);
}

std::string blob_text(git_repository* repository, const git_oid& id, const std::string& name) {
  git_blob* blob = nullptr;
  git::check(git_blob_lookup(&blob, repository, &id), "cannot read " + name);
  const git::Blob owned(blob);
  const auto* data = static_cast<const char*>(git_blob_rawcontent(owned.get()));
  return std::string(data, static_cast<std::size_t>(git_blob_rawsize(owned.get())));
}

bool within(const std::string& day_prefix, const std::string& bound_prefix, bool upper) {
  if (bound_prefix.empty()) return true;
  return upper ? day_prefix <= bound_prefix : day_prefix >= bound_prefix;
}

git::Signature author_of(const RunRecord& record) {
  const std::string user = record.os_user.empty() ? "unknown" : record.os_user;
  const std::string host = record.workstation.empty() ? "unknown" : record.workstation;
  const std::string email = user + "@" + host;
  git_signature* signature = nullptr;
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(record.ended.time_since_epoch()).count();
  git::check(git_signature_new(&signature, user.c_str(), email.c_str(), seconds, 0),
             "cannot name the run's author " + user);
  return git::Signature(signature);
}

}  // namespace

std::string workstation_branch(const std::string& workstation) {
  std::string name = workstation.empty() ? "unknown" : workstation;
  for (char& c : name) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
    if (!fits) c = '-';
  }
  // No ".", "..", ".lock" or leading "." in a ref's part.
  if (name.front() == '.') name.front() = '-';
  for (std::size_t at = name.find(".."); at != std::string::npos; at = name.find("..")) {
    name[at] = '-';
  }
  if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".lock") == 0) name.back() = '-';
  if (name.back() == '.') name.back() = '-';
  return "workstations/" + name;
}

const RunFile* StoredRunFolder::file(std::string_view name) const {
  for (const RunFile& f : files) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

HistoryStore::HistoryStore(fs::path dir, git_repository* repository)
    : dir_(std::move(dir)), repository_(repository) {}

HistoryStore::HistoryStore(HistoryStore&& other) noexcept
    : dir_(std::move(other.dir_)), repository_(other.repository_) {
  other.repository_ = nullptr;
}

HistoryStore& HistoryStore::operator=(HistoryStore&& other) noexcept {
  if (this != &other) {
    close();
    dir_ = std::move(other.dir_);
    repository_ = other.repository_;
    other.repository_ = nullptr;
  }
  return *this;
}

HistoryStore::~HistoryStore() { close(); }

void HistoryStore::close() {
  if (repository_ == nullptr) return;
  git_repository_free(repository_);
  repository_ = nullptr;
  git_libgit2_shutdown();
}

HistoryStore HistoryStore::open_or_create(const fs::path& dir) {
  git_libgit2_init();
  try {
    std::error_code error;
    const bool fresh = !fs::exists(dir, error) || is_empty_folder(dir);
    git_repository* repository = fresh ? create_repository(dir) : open_repository(dir);
    HistoryStore store(dir, repository);
    use_private_objects(repository, dir);
    return store;
  } catch (...) {
    git_libgit2_shutdown();
    throw;
  }
}

std::optional<HistoryStore> HistoryStore::open_existing(const fs::path& dir) {
  std::error_code error;
  if (!fs::exists(dir, error)) return std::nullopt;
  git_libgit2_init();
  try {
    return HistoryStore(dir, open_repository(dir));
  } catch (...) {
    git_libgit2_shutdown();
    throw;
  }
}

CommitOutcome HistoryStore::commit(std::span<const RunRecord> records,
                                   std::chrono::milliseconds lock_wait) {
  if (records.empty()) throw std::invalid_argument("no run to record");
  CommitOutcome outcome;
  outcome.branch = workstation_branch(records.front().workstation);
  const std::string ref = "refs/heads/" + outcome.branch;

  // Each run's folder is made once; only its place in the branch's tree is made again when the
  // branch moves under this writer.
  std::vector<std::pair<std::vector<std::string>, git_oid>> folders;
  std::vector<const RunRecord*> named;
  const std::vector<RunFiles> prepared = prepared_files(records);
  std::vector<git_oid> folder_objects;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const RunFiles& files = prepared[i];
    for (const std::string& note : files.notes)
      outcome.notes.push_back(records[i].run_id + ": " + note);
    folders.emplace_back(files.folder, run_tree(repository_, files, folder_objects));
    named.push_back(&records[i]);
  }
  const std::string message = commit_message(named);
  const git::Signature author = author_of(records.front());
  git_signature* committer_raw = nullptr;
  git::check(git_signature_now(&committer_raw, author->name, author->email),
             "cannot name the committer");
  const git::Signature committer(committer_raw);

  std::mt19937 random(std::random_device{}());
  const auto deadline = std::chrono::steady_clock::now() + lock_wait;
  while (true) {
    git_oid tip{};
    const bool has_tip = git_reference_name_to_id(&tip, repository_, ref.c_str()) == 0;
    git::Commit parent;
    git::Tree base;
    if (has_tip) {
      git_commit* found = nullptr;
      git::check(git_commit_lookup(&found, repository_, &tip), "cannot read " + outcome.branch);
      parent.reset(found);
      git_tree* tree = nullptr;
      git::check(git_commit_tree(&tree, parent.get()), "cannot read " + outcome.branch);
      base.reset(tree);
    }
    std::vector<git_oid> written = folder_objects;
    git_oid root{};
    git::Tree current = std::move(base);
    for (const auto& [path, leaf] : folders) {
      root = tree_with(repository_, current.get(), path, leaf, written);
      git_tree* next = nullptr;
      git::check(git_tree_lookup(&next, repository_, &root), "cannot read the new folder");
      current.reset(next);
    }
    git_oid commit_id{};
    const git_commit* parents[] = {parent.get()};
    git::check(git_commit_create(&commit_id, repository_, nullptr, author.get(), committer.get(),
                                 "UTF-8", message.c_str(), current.get(), has_tip ? 1 : 0, parents),
               "cannot write the commit");
    written.push_back(commit_id);
    objects_on_disk(dir_, written);
    git_reference* updated = nullptr;
    const std::string log = "cpe-configure: " + std::to_string(records.size()) + " run(s)";
    // Compared under the branch's lock: the tip this commit was made on, or (the zero id) no
    // branch yet. libgit2 checks a plain create's "not there yet" before it takes the lock, so
    // two first commits racing could both pass and the later one drop the earlier.
    const git_oid expected = has_tip ? tip : git_oid{};
    const int code = git_reference_create_matching(&updated, repository_, ref.c_str(), &commit_id,
                                                   1, &expected, log.c_str());
    if (code == 0) {
      git_reference_free(updated);
      make_ref_private(dir_, outcome.branch);
      outcome.commit_id = oid_text(commit_id);
      return outcome;
    }
    const bool contended = code == GIT_ELOCKED || code == GIT_EMODIFIED || code == GIT_EEXISTS;
    if (!contended) git::check(code, "cannot move the branch " + outcome.branch);
    if (std::chrono::steady_clock::now() >= deadline) {
      if (code == GIT_ELOCKED) {
        throw HistoryError("the branch " + outcome.branch + " stayed locked for " +
                           std::to_string(lock_wait.count() / 1000) + " s (" +
                           (dir_ / "refs" / "heads" / (outcome.branch + ".lock")).string() +
                           "); if no other cpe-configure is writing this history, remove that "
                           "file");
      }
      throw HistoryError("the branch " + outcome.branch + " kept moving under other writers for " +
                         std::to_string(lock_wait.count() / 1000) + " s");
    }
    sleep_a_little(random);
  }
}

std::vector<std::string> HistoryStore::branches() const {
  git_reference_iterator* raw = nullptr;
  git::check(git_reference_iterator_glob_new(&raw, repository_, "refs/heads/workstations/*"),
             "cannot read the history's branches");
  const git::ReferenceIterator iterator(raw);
  std::vector<std::string> names;
  const char* name = nullptr;
  while (git_reference_next_name(&name, iterator.get()) == 0) {
    names.emplace_back(std::string(name).substr(std::string("refs/heads/").size()));
  }
  return names;
}

std::vector<StoredRun> HistoryStore::runs(const DayRange& days) const {
  std::vector<StoredRun> found;
  for (const std::string& branch : branches()) {
    const git::Tree root = tree_of_branch(repository_, branch);
    if (!root) continue;
    const git::Tree runs = subtree(repository_, root.get(), "runs");
    if (!runs) continue;
    // Folders by year, month and day: whole folders outside `days` are never read.
    const auto each_folder = [](const git_tree* tree, auto&& visit) {
      const std::size_t count = git_tree_entrycount(tree);
      for (std::size_t i = 0; i < count; ++i) {
        const git_tree_entry* entry = git_tree_entry_byindex(tree, i);
        if (git_tree_entry_type(entry) != GIT_OBJECT_TREE) continue;
        visit(std::string(git_tree_entry_name(entry)), *git_tree_entry_id(entry));
      }
    };
    const auto lookup = [this](const git_oid& id) {
      git_tree* tree = nullptr;
      git::check(git_tree_lookup(&tree, repository_, &id), "cannot read the history's folder");
      return git::Tree(tree);
    };
    const auto cut = [](const std::string& bound, std::size_t size) {
      return bound.substr(0, std::min(bound.size(), size));
    };
    each_folder(runs.get(), [&](const std::string& year, const git_oid& year_id) {
      if (!within(year, cut(days.first, 4), false) || !within(year, cut(days.last, 4), true)) {
        return;
      }
      const git::Tree year_tree = lookup(year_id);
      each_folder(year_tree.get(), [&](const std::string& month, const git_oid& month_id) {
        const std::string ym = year + month;
        if (!within(ym, cut(days.first, 6), false) || !within(ym, cut(days.last, 6), true)) return;
        const git::Tree month_tree = lookup(month_id);
        each_folder(month_tree.get(), [&](const std::string& day, const git_oid& day_id) {
          const std::string ymd = ym + day;
          if (!within(ymd, days.first, false) || !within(ymd, days.last, true)) return;
          const git::Tree day_tree = lookup(day_id);
          each_folder(day_tree.get(), [&](const std::string& run_id, const git_oid& run_id_tree) {
            const git::Tree run = lookup(run_id_tree);
            const git_tree_entry* entry = git_tree_entry_byname(run.get(), kRunJsonName.data());
            if (entry == nullptr || git_tree_entry_type(entry) != GIT_OBJECT_BLOB) return;
            found.push_back({branch, run_id,
                             blob_text(repository_, *git_tree_entry_id(entry),
                                       run_id + "/" + std::string(kRunJsonName))});
          });
        });
      });
    });
  }
  return found;
}

std::optional<StoredRunFolder> HistoryStore::find_run(const std::string& run_id) const {
  const std::vector<std::string> folder = run_folder_of(run_id);
  std::string path;
  for (const std::string& part : folder) path += (path.empty() ? "" : "/") + part;
  for (const std::string& branch : branches()) {
    const git::Tree root = tree_of_branch(repository_, branch);
    if (!root) continue;
    git_tree_entry* entry = nullptr;
    if (git_tree_entry_bypath(&entry, root.get(), path.c_str()) < 0) continue;
    const bool is_tree = git_tree_entry_type(entry) == GIT_OBJECT_TREE;
    const git_oid id = *git_tree_entry_id(entry);
    git_tree_entry_free(entry);
    if (!is_tree) continue;
    git_tree* tree = nullptr;
    git::check(git_tree_lookup(&tree, repository_, &id), "cannot read the run " + run_id);
    const git::Tree run(tree);
    StoredRunFolder result{branch, path, {}};
    const std::size_t count = git_tree_entrycount(run.get());
    for (std::size_t i = 0; i < count; ++i) {
      const git_tree_entry* file = git_tree_entry_byindex(run.get(), i);
      if (git_tree_entry_type(file) != GIT_OBJECT_BLOB) continue;
      const std::string name = git_tree_entry_name(file);
      result.files.push_back({name, blob_text(repository_, *git_tree_entry_id(file), name)});
    }
    // run.json first, as the record is shown before the files it names.
    std::stable_partition(result.files.begin(), result.files.end(),
                          [](const RunFile& f) { return f.name == kRunJsonName; });
    return result;
  }
  return std::nullopt;
}

std::optional<ExtractedRunDumps> extract_run_dumps(const fs::path& history_dir,
                                                   const std::string& run_id,
                                                   const fs::path& into) {
  std::optional<HistoryStore> store = HistoryStore::open_existing(history_dir);
  if (!store) return std::nullopt;
  const std::optional<StoredRunFolder> run = store->find_run(run_id);
  if (!run) return std::nullopt;
  std::error_code error;
  if (!fs::exists(into, error)) {
    fs::create_directories(into, error);
    if (error) throw HistoryError("cannot create " + into.string() + ": " + error.message());
    fs::permissions(into, kPrivateFolder, error);
  }
  ExtractedRunDumps files;
  const auto write = [&](std::string_view name, const std::string& suffix, fs::path& out) {
    const RunFile* file = run->file(name);
    if (file == nullptr) return;
    out = into / (run_id + suffix);
    {
      std::ofstream stream(out, std::ios::binary | std::ios::trunc);
      fs::permissions(out, kPrivateFile, error);
      stream << file->content;
      if (!stream.flush()) throw HistoryError("cannot write " + out.string());
    }
  };
  write(kBeforeDumpName, ".before.json", files.before);
  write(kAfterDumpName, ".after.json", files.after);
  return files;
}

}  // namespace cpe
