// Reading a dump that is to be compared with another, from the text of a file or of a run in the
// history: one JSON map within the saved dump's bounds. What stops it is told by the name the
// technician knows it by, never by quoting its text.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/dump_tree.h"

namespace cpe {

// A dump that cannot be compared: "NAME is not JSON: it stops being JSON at line 3, column 7".
class DumpInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads `text`, which the tree then owns, as the dump called `name` in messages ("the dump before
// clearing of run RUN-ID", a file's path). Throws DumpInputError for a text that is empty, larger
// than a saved dump may be, not JSON, nested too deep, holding too many values or a number beyond
// a double's range, or JSON that is not a map; and whatever `poll` throws (called now and then
// while reading, so a long read can be stopped).
DumpTree read_dump_to_compare(std::string text, const std::string& name,
                              const std::function<void()>& poll = {});

}  // namespace cpe
