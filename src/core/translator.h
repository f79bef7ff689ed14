// A translator turns one extracted value into a fragment of command text: empty text, an argument
// fragment (" --Name value") or a command fragment ("cfg ..."). A translator list is consumed
// position by position against a section's value list.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/value.h"

namespace cpe {

struct RunState;

// Translators may read and write their module's state in the run's state.
using Translator = std::string (*)(const Value& value, RunState& state);
using TranslatorList = std::span<const Translator>;

// Adapts a stateless translator of one cell text to the list signature.
template <std::string (*F)(std::string_view)>
std::string on_text(const Value& value, RunState& /*state*/) {
  return F(value.text());
}

}  // namespace cpe
