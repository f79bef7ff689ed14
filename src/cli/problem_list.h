// The problems found in an input checked as a whole (a jobs file), counted all, kept only as far
// as they are shown: a file with a problem on every one of its million lines holds a count, not
// a million texts.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace cpe {

class ProblemList {
 public:
  explicit ProblemList(std::size_t kept) : kept_(kept) {}

  void push_back(std::string problem) {
    if (shown_.size() < kept_) shown_.push_back(std::move(problem));
    ++count_;
  }
  // The same for a problem whose text is made only when it is kept: the millionth problem of a
  // file costs a count, not a text.
  template <typename MakeText>
  void add(const MakeText& make_text) {
    if (shown_.size() < kept_) shown_.push_back(make_text());
    ++count_;
  }
  bool empty() const { return count_ == 0; }
  // Every problem found, those not kept included.
  std::size_t size() const { return count_; }
  // The first ones, in the order found.
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  std::size_t kept_;
  std::vector<std::string> shown_;
  std::size_t count_ = 0;
};

}  // namespace cpe
