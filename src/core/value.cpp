#include "core/value.h"

namespace cpe {

const std::string& Value::text() const {
  if (pair_) throw ValueFormError("a translator expected a cell text but was given a value pair");
  return first_;
}

const std::string& Value::customer_value() const {
  if (!pair_) throw IndexError("a translator expected a value pair but was given a cell text");
  return first_;
}

const std::string& Value::comment() const {
  if (!pair_) throw IndexError("a translator expected a value pair but was given a cell text");
  return second_;
}

}  // namespace cpe
