// How the built-in router model's answers tell a refusal every router makes from one that only
// this model makes. The model refuses for certain what no router takes: an unknown command,
// object, action or option, an option without its value, a value of the wrong kind (no number
// where a number belongs, none of an option's words), an entry an earlier command of the same
// run added already. Everything else it refuses rests on what it assumes of a router (ranges,
// address forms, its factory entries, combinations) and is only a doubt.
#pragma once

#include <array>
#include <string_view>

namespace cpe {

inline constexpr std::string_view kModelRefusalStart = "Operation failed: ";

// The beginnings of the reasons (after kModelRefusalStart) of certain refusals. None of them
// starts with text from a command's values.
inline constexpr std::array<std::string_view, 10> kCertainReasonStarts = {
    "unknown command \"",   "unknown object \"", "unknown action \"",
    "unknown parameter --", "parameter --",      "wrong kind of value \"",
    "missing object",       "missing action",    "a parameter without a name",
    "unexpected text \""};

// What follows "cfg OBJECT add" in the reason of a duplicate the run itself made.
inline constexpr std::string_view kEarlierDuplicate =
    ": duplicate of an entry an earlier command added";

enum class ModelRefusal { certain, doubt };

// How sure the model is of the refusal `answer` (an answer that is not the normal one). An
// answer that is no refusal of the model's own is taken as certain.
inline ModelRefusal model_refusal(std::string_view answer) {
  if (!answer.starts_with(kModelRefusalStart)) return ModelRefusal::certain;
  const std::string_view reason = answer.substr(kModelRefusalStart.size());
  for (const std::string_view start : kCertainReasonStarts) {
    if (reason.starts_with(start)) return ModelRefusal::certain;
  }
  // "cfg OBJECT add: duplicate ...": the object is one the model knows, a name without blanks.
  if (reason.starts_with("cfg ")) {
    const std::size_t blank = reason.find(' ', 4);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : reason.substr(blank);
    if (rest.starts_with(" add") && rest.substr(4).starts_with(kEarlierDuplicate)) {
      return ModelRefusal::certain;
    }
  }
  return ModelRefusal::doubt;
}

}  // namespace cpe
