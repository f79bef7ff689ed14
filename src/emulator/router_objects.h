// The configuration objects of the router's command line ("cfg <object> <verb> --Param value"),
// with the parameters each object takes and the values each parameter accepts. Constant tables:
// the interpreter checks every command against them before it changes anything.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cpe::router {

enum class ValueKind {
  flag,         // "0" or "1"
  number,       // decimal digits, within [min, max]
  ipv4,         // dotted quad, groups of one to three digits up to 255
  ipv4_prefix,  // dotted quad, optionally "/" and a prefix length up to 32
  name,         // interface name: letters, digits, "_", "-", "."; at most 32 characters
  text,         // printable UTF-8 text, blanks allowed, at most 256 bytes
  choice,       // one of `choices`, exactly
  channel,      // "auto" or a channel number from 1 to 196
};

struct ParamRule {
  std::string_view name;
  ValueKind kind;
  long min = 0;
  long max = 0;
  std::span<const std::string_view> choices = {};
};

enum Verb : unsigned { kAdd = 1, kEdit = 2, kDelete = 4, kGet = 8 };

struct ObjectRule {
  std::string_view name;
  unsigned verbs;  // Verb bits
  // The parameter that picks the entry an edit changes; empty for an object with one entry.
  std::string_view key;
  std::span<const ParamRule> params;
};

// Every object, in the order the router lists them.
std::span<const ObjectRule> objects();

const ObjectRule* find_object(std::string_view name);
const ParamRule* find_param(const ObjectRule& object, std::string_view name);

// Empty when `value` is acceptable for `param`; otherwise what the value should look like
// ("0 or 1", "a number from 1 to 4094", ...).
std::optional<std::string> value_problem(const ParamRule& param, std::string_view value);

// False when `value` is not even of the kind `param` takes: no number (digits only) where it takes
// a number, none of its words (0 or 1 for a flag) where it takes words, neither "auto" nor a number
// for a channel. A value of the right kind may still be out of range or badly formed.
bool is_of_kind(const ParamRule& param, std::string_view value);

bool is_ipv4(std::string_view text);

}  // namespace cpe::router
