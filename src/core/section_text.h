// Assembly of a section text from its translators, and the cutting of a section text into the
// commands that are sent one by one.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/translator.h"
#include "core/value.h"

namespace cpe {

// Put after the "cfg" of every "cfg " inside a sheet value before its translator sees it: a value
// must not start a command of its own where the section text is cut (split_commands). It is a
// control character, so the command that carries such a value is refused when it is sent
// (run/device_ops.h), like a command with any other character the router's shell would act on.
inline constexpr char kValueCommandMark = '\x1f';

// Appends, in list order, the fragment of translator i applied to value i; a value (either part of
// a pair) that holds "cfg " is given to its translator with kValueCommandMark after each such
// "cfg". Values beyond the list are ignored. When the value list runs short or a translator throws
// IndexError, prints "Index error in set section!" on `console` and returns the text built before
// that position. Any other exception of a translator propagates.
std::string set_section(std::string section, const ValueList& customer_configs,
                        TranslatorList functions, RunState& state, std::ostream& console);

// Splits a section text at every "cfg ", wherever it stands: the first piece unchanged (possibly
// empty), every later piece with "cfg " put back in front. Blanks at the ends of pieces stay.
std::vector<std::string> split_commands(std::string_view section);

}  // namespace cpe
