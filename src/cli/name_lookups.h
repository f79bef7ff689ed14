// The router names of a jobs file looked up together before any router is touched: at most
// kParallelLookups at a time, each name once, all within one deadline, so that a file of a
// million lines naming routers no name service knows is checked in the connect time-out, not in
// a million of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/router_address.h"

namespace cpe {

inline constexpr std::size_t kParallelLookups = 8;

// What the look-ups found: each name's addresses (router_addresses' order), or why it has none.
class NameAnswers {
 public:
  NameAnswers() = default;
  NameAnswers(std::vector<std::string> names, double timeout_s)
      : names_(std::move(names)), timeout_s_(timeout_s) {}

  // The addresses of `name` (one of those looked up), or nullptr when it has none; `problem`
  // then says why: "cannot find the router NAME: ..." (not known, an error of the name service,
  // or no answer before the deadline).
  const std::vector<std::string>* addresses(std::string_view name, std::string& problem) const;

  // For look_up_names: the answer for names_[index].
  void found(std::size_t index, std::vector<std::string> addresses);
  void not_found(std::size_t index, std::string problem);
  const std::vector<std::string>& names() const { return names_; }

 private:
  struct Answer {
    std::vector<std::string> addresses;
    std::string problem;
  };
  std::vector<std::string> names_;  // sorted, each once
  double timeout_s_ = 0;
  // Only the names answered: with a slow name service most of a long file's names are not.
  std::unordered_map<std::size_t, Answer> answers_;
};

// Looks `names` up through `lookup`, at most kParallelLookups at a time and each once, all
// within `timeout_s` from now (0: no limit); a name without an answer by then has none. Each call
// of `lookup` is given the time left, so that it returns by the deadline.
NameAnswers look_up_names(std::vector<std::string> names, const AddressLookup& lookup,
                          double timeout_s);

}  // namespace cpe
