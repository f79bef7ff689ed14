#include "core/dump_to_compare.h"

#include <utility>

#include "core/dump_tree_reader.h"
#include "core/romd_dump.h"

namespace cpe {

DumpTree read_dump_to_compare(std::string text, const std::string& name,
                              const std::function<void()>& poll) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    throw DumpInputError(name + " is empty, not a dump");
  }
  const std::size_t size = text.size();
  if (size > kMaxSavedDumpBytes) {
    throw DumpInputError(name + " is larger than " + std::to_string(kMaxSavedDumpBytes >> 20) +
                         " MiB");
  }
  DumpTree dump;
  try {
    dump = read_dump_tree(std::move(text), kMaxDumpDepth, {kMaxDumpValues, poll});
  } catch (const JsonReadError& e) {
    switch (e.reason()) {
      case JsonReadError::Reason::ends_early:
        throw DumpInputError(name + " is not JSON: it ends before the JSON is complete (" +
                             std::to_string(size) + " bytes)");
      case JsonReadError::Reason::too_deep:
        throw DumpInputError(name + " is nested deeper than " + std::to_string(kMaxDumpDepth) +
                             " levels");
      case JsonReadError::Reason::number_too_large:
        throw DumpInputError(name + " holds a number too large to be read");
      case JsonReadError::Reason::too_large:
        throw DumpInputError(name + " is larger than 4 GiB");
      case JsonReadError::Reason::too_many_values:
      case JsonReadError::Reason::too_much_memory:  // no memory bound is set here
        throw DumpInputError(name + " holds more than " + std::to_string(kMaxDumpValues) +
                             " values");
      case JsonReadError::Reason::not_json:
        break;
    }
    throw DumpInputError(name + " is not JSON: it stops being JSON at line " +
                         std::to_string(e.line()) + ", column " + std::to_string(e.column()));
  }
  if (!dump.root().is_map()) {
    throw DumpInputError(name + " is JSON but " + dump_value_shape(dump.root()) +
                         ", not a dump (a dump is a map)");
  }
  return dump;
}

}  // namespace cpe
