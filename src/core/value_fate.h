// What a translator made of one sheet value, where a technician would not expect it: a value that
// gave no command although its translator gives text for other values, and a yes that went out as
// off (or a no as on). The sheet check shows these as warnings; the commands stay as they are.
#pragma once

#include <optional>
#include <string>

#include "core/translator.h"
#include "core/value.h"

namespace cpe {

// The fate of `value` as `translator` turned it into `fragment` (with the value marks, see
// core/section_text.h), `before` being the run's state just before the translator ran:
//   "\"Standard\" gave no command",
//   "\"yes\" gives --Rfc3262Support 0 (only \"true\" turns it on)",
//   "\"no\" gives --Enable 1 (only \"false\" or \"0\" turns it off)";
// nullopt when the fragment is what the value asks for. A value that says nothing is given (empty,
// n/a, none, zyxeldefault, zyxeldefault/notconfigured or a false word, blanks removed, in any
// case) may give no command, and so may a translator that gives no text for any value it is
// tried with. The translator is tried on copies of `before`, without a console.
std::optional<std::string> value_fate(Translator translator, const Value& value,
                                      const RunState& before, const std::string& fragment);

}  // namespace cpe
