#include "cli/name_lookups.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "threads/mutex.h"

namespace cpe {
namespace {

std::string seconds_text(double seconds) {
  std::ostringstream text;
  text << seconds;
  return text.str();
}

}  // namespace

const std::vector<std::string>* NameAnswers::addresses(std::string_view name,
                                                       std::string& problem) const {
  const auto at = std::lower_bound(names_.begin(), names_.end(), name);
  if (at != names_.end() && *at == name) {
    const auto answer = answers_.find(static_cast<std::size_t>(at - names_.begin()));
    if (answer != answers_.end()) {
      if (!answer->second.addresses.empty()) return &answer->second.addresses;
      problem = answer->second.problem;
      return nullptr;
    }
  }
  problem = "cannot find the router " + std::string(name) +
            ": no answer from the name service within " + seconds_text(timeout_s_) + " s";
  return nullptr;
}

void NameAnswers::found(std::size_t index, std::vector<std::string> addresses) {
  answers_[index] = Answer{std::move(addresses), {}};
}

void NameAnswers::not_found(std::size_t index, std::string problem) {
  answers_[index] = Answer{{}, std::move(problem)};
}

NameAnswers look_up_names(std::vector<std::string> names, const AddressLookup& lookup,
                          double timeout_s) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  NameAnswers answers(std::move(names), timeout_s);
  const std::vector<std::string>& todo = answers.names();
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(timeout_s > 0 ? timeout_s : 0));
  std::atomic<std::size_t> next{0};
  Mutex mutex;
  const auto work = [&] {
    for (;;) {
      double left = 0;  // no limit
      if (timeout_s > 0) {
        left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) return;  // the deadline has passed: the names left stay unanswered
      }
      const std::size_t index = next.fetch_add(1);
      if (index >= todo.size()) return;
      try {
        std::vector<std::string> found = router_addresses(todo[index], lookup, left);
        const MutexLock lock(mutex);
        answers.found(index, std::move(found));
      } catch (const AddressLookupError& e) {
        const MutexLock lock(mutex);
        answers.not_found(index, e.what());
      }
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < std::min(kParallelLookups, todo.size()); ++i) {
    workers.emplace_back(work);
  }
  // Each look-up returns by the deadline (the lookup gives up when its time is up).
  for (std::thread& worker : workers) worker.join();
  return answers;
}

}  // namespace cpe
