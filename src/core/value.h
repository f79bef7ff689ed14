// One extracted value of a sheet row: the cell text of a plain row, or the value pair
// (customer value, comment) of a comment row. Translators ask for the form they expect.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace cpe {

// A translator reached for a part its value does not have (the pair part of a plain text).
// Assembly of a section stops at it; the run goes on.
class IndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// A translator that expects a plain text was given a value pair: a layout fault that ends the run.
class ValueFormError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Value {
 public:
  // A plain row's value.
  explicit Value(std::string text) : first_(std::move(text)) {}
  // A comment row's value pair.
  Value(std::string customer_value, std::string comment)
      : first_(std::move(customer_value)), second_(std::move(comment)), pair_(true) {}

  bool is_pair() const { return pair_; }

  // The plain text. Throws ValueFormError on a value pair.
  const std::string& text() const;
  // The pair's parts. Throw IndexError on a plain text.
  const std::string& customer_value() const;
  const std::string& comment() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::string first_;
  std::string second_;
  bool pair_ = false;
};

// The values of one row range, one per row, in row order.
using ValueList = std::vector<Value>;

}  // namespace cpe
