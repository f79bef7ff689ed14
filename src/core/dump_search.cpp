#include "core/dump_search.h"

#include <utility>
#include <vector>

#include "core/json_writer.h"

namespace cpe {

const DumpValue* find_first_member(const DumpValue& root, std::string_view key) {
  // Each entry: a map or a list and the position of its next member or element to visit.
  std::vector<std::pair<const DumpValue*, std::size_t>> pending{{&root, 0}};
  while (!pending.empty()) {
    auto& [value, next] = pending.back();
    if (next >= value->size()) {
      pending.pop_back();
      continue;
    }
    const std::size_t at = next++;
    const DumpValue* child = nullptr;
    if (value->is_map()) {
      const DumpMember& member = value->members()[at];
      if (member.key() == key) return &member.value;
      child = &member.value;
    } else {
      child = &value->elements()[at];
    }
    if (child->size() > 0) pending.emplace_back(child, 0);
  }
  return nullptr;
}

std::string dump_value_text(const DumpValue& value) {
  if (value.is_text()) return std::string(value.text());
  // The saved form's line breaks and indentation are its only white space outside texts (a text's
  // line break is written as an escape), so taking them out leaves the compact form.
  const std::string laid_out = write_json(value, "\n");
  std::string compact;
  compact.reserve(laid_out.size());
  for (std::size_t i = 0; i < laid_out.size(); ++i) {
    if (laid_out[i] != '\n') {
      compact += laid_out[i];
      continue;
    }
    while (i + 1 < laid_out.size() && laid_out[i + 1] == ' ') ++i;
  }
  return compact;
}

std::optional<std::string> router_serial_number(const DumpValue& root) {
  const DumpValue* serial = find_first_member(root, "SerialNumber");
  if (serial == nullptr) return std::nullopt;
  return dump_value_text(*serial);
}

}  // namespace cpe
