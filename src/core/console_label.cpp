#include "core/console_label.h"

namespace cpe {
namespace {

// The stream's own storage slot for the switch: every stream keeps its own.
int labels_slot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}

}  // namespace

void show_console_labels(std::ostream& console) { console.iword(labels_slot()) = 1; }

std::ostream& operator<<(std::ostream& out, ConsoleLabel label) {
  if (out.iword(labels_slot()) != 0) out << label.name << ": ";
  return out;
}

}  // namespace cpe
