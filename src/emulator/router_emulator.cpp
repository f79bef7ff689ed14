#include "emulator/router_emulator.h"

#include <algorithm>

#include "emulator/command_line.h"
#include "emulator/router_dump.h"
#include "files/whole_file.h"
#include "ports/model_refusal.h"

namespace cpe {
namespace {

using router::CommandRejected;
using router::Entry;
using router::ObjectRule;

constexpr std::string_view kSave = "zycli save_default save romd";
constexpr std::string_view kDump = "zycli cfgdump romd";
constexpr std::string_view kFactoryReset = "sys atcd";
constexpr std::string_view kReboot = "sys atcr reboot -f > /dev/null 2>&1 &";
constexpr std::size_t kMaxTrustDomains = 16;

struct VerbName {
  std::string_view name;
  router::Verb verb;
};
constexpr VerbName kVerbs[] = {{"add", router::kAdd},
                               {"edit", router::kEdit},
                               {"delete", router::kDelete},
                               {"get", router::kGet}};

std::string verbs_of(const ObjectRule& object) {
  std::string out;
  for (const VerbName& v : kVerbs) {
    if (!(object.verbs & v.verb)) continue;
    out += out.empty() ? "" : ", ";
    out += v.name;
  }
  return out;
}

std::string object_names() {
  std::string out;
  for (const ObjectRule& object : router::objects()) {
    out += out.empty() ? "" : ", ";
    out += object.name;
  }
  return out;
}

std::string command_name(const ObjectRule& object, std::string_view verb) {
  return "cfg " + std::string(object.name) + " " + std::string(verb);
}

// The value of the last `name` argument, or empty text.
std::string last_value(const router::CfgCommand& command, std::string_view name) {
  std::string value;
  for (const auto& [param, v] : command.args) {
    if (param == name) value = v;
  }
  return value;
}

unsigned long ipv4_number(std::string_view address) {
  unsigned long value = 0;
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = address.find('.', start);
    value = value * 256 + std::stoul(std::string(address.substr(start, dot - start)));
    start = dot + 1;
  }
  return value;
}

// What a single parameter cannot tell: combinations the router refuses.
void check_entry(const ObjectRule& object, const Entry& entry) {
  const auto value = [&](std::string_view param) {
    const auto it = entry.find(param);
    return it == entry.end() ? std::string() : it->second;
  };
  if (object.name == "wlan" && value("Band") == "2.4GHz") {
    const std::string bandwidth = value("bandwidth");
    if (bandwidth == "80" || bandwidth == "160") {
      throw CommandRejected("--bandwidth " + bandwidth + " is not available on the 2.4GHz band");
    }
  }
  if (object.name == "lan") {
    const std::string min = value("DHCP_MinAddress");
    const std::string max = value("DHCP_MaxAddress");
    if (!min.empty() && !max.empty() && ipv4_number(min) > ipv4_number(max)) {
      throw CommandRejected("--DHCP_MinAddress " + min + " is above --DHCP_MaxAddress " + max);
    }
  }
}

void apply_args(const router::CfgCommand& command, Entry& entry) {
  for (const auto& [param, value] : command.args) entry[param] = value;
}

}  // namespace

RouterEmulator::RouterEmulator(EmulatorOptions options)
    : options_(std::move(options)), running_(factory()), romd_(running_) {}

router::RouterConfig RouterEmulator::factory() const {
  return router::factory_config(options_.model,
                                options_.wan_names ? &*options_.wan_names : nullptr);
}

std::string RouterEmulator::answer(std::string_view command) {
  const std::string_view trimmed = router::trim_blanks(command);
  if (trimmed == kDump) {
    if (options_.dump_file) {
      try {
        return read_whole_file(*options_.dump_file);
      } catch (const FileReadError& e) {
        return "cat: " + options_.dump_file->string() + ": " + e.what() + "\n";
      }
    }
    return options_.dump_text ? *options_.dump_text : router::romd_dump(romd_, options_.model);
  }
  try {
    return run(command);
  } catch (const CommandRejected& rejected) {
    if (options_.accept_all && trimmed != "cfg wan get") return std::string(kOperationSucceeded);
    std::string out = "Operation failed: " + std::string(rejected.what()) + "\n";
    // The tool takes any 20-character answer for success.
    if (out.size() == kOperationSucceeded.size()) out.insert(out.size() - 1, ".");
    return out;
  }
}

std::string RouterEmulator::run(std::string_view command) {
  const std::string_view trimmed = router::trim_blanks(command);
  if (trimmed.empty()) throw CommandRejected("empty command");
  if (trimmed == kSave) {
    romd_ = running_;
    return std::string(kOperationSucceeded);
  }
  if (trimmed == kFactoryReset) {
    running_ = factory();
    added_.clear();
    romd_ = running_;
    return std::string(kOperationSucceeded);
  }
  if (trimmed == kReboot) return "";
  if (command.starts_with("cfg ") || command == "cfg") return run_cfg(command);
  const std::string_view word = trimmed.substr(0, trimmed.find(' '));
  throw CommandRejected("unknown command \"" + std::string(word) + "\"");
}

std::string RouterEmulator::run_cfg(std::string_view text) {
  const router::CfgCommand command = router::parse_cfg_command(text);
  const ObjectRule* object = router::find_object(command.object);
  if (!object) {
    throw CommandRejected("unknown object \"" + command.object + "\" (known: " + object_names() +
                          ")");
  }
  const auto verb_it = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                    [&](const VerbName& v) { return v.name == command.verb; });
  if (verb_it == std::end(kVerbs) || !(object->verbs & verb_it->verb)) {
    throw CommandRejected("unknown action \"" + command.verb + "\" for cfg " +
                          std::string(object->name) + " (use " + verbs_of(*object) + ")");
  }
  const router::Verb verb = verb_it->verb;
  const std::string name = command_name(*object, command.verb);

  for (const auto& [param, value] : command.args) {
    const router::ParamRule* rule = router::find_param(*object, param);
    if (!rule) throw CommandRejected("unknown parameter --" + param + " for " + name);
    if (value.empty())
      throw CommandRejected("parameter --" + param + " of " + name + " needs a value");
    if (const auto problem = router::value_problem(*rule, value)) {
      // Only a value of the wrong kind is refused by every router; a range is this model's own.
      const char* what =
          router::is_of_kind(*rule, value) ? "invalid value \"" : "wrong kind of value \"";
      throw CommandRejected(what + value + "\" for --" + param + " of " + name + ": expected " +
                            *problem);
    }
  }
  if (!command.positional.empty() && verb != router::kDelete) {
    throw CommandRejected("unexpected text \"" + command.positional + "\" in " + name +
                          " (parameters start with --)");
  }

  std::vector<Entry>& entries = running_.entries(object->name);
  const std::string key(object->key);
  switch (verb) {
    case router::kGet:
      if (!command.args.empty()) throw CommandRejected(name + " takes no parameters");
      return object->name == "wan" ? router::wan_table(running_)
                                   : router::entry_listing(*object, entries);
    case router::kEdit: {
      Entry* entry = nullptr;
      if (key.empty()) {
        entry = &entries.front();
      } else {
        const std::string wanted = last_value(command, key);
        if (wanted.empty()) throw CommandRejected(name + " needs --" + key);
        entry = running_.find(object->name, key, wanted);
        if (!entry)
          throw CommandRejected(name + ": there is no entry with --" + key + " " + wanted);
      }
      Entry changed = *entry;
      apply_args(command, changed);
      check_entry(*object, changed);
      *entry = std::move(changed);
      return std::string(kOperationSucceeded);
    }
    case router::kAdd: {
      const std::string wanted = last_value(command, key);
      if (wanted.empty()) throw CommandRejected(name + " needs --" + key);
      if (running_.find(object->name, key, wanted)) {
        if (added_.contains({std::string(object->name), wanted})) {
          throw CommandRejected(name + std::string(kEarlierDuplicate) + " (--" + key + " " +
                                wanted + ")");
        }
        throw CommandRejected(name + ": an entry with --" + key + " " + wanted + " already exists");
      }
      if (object->name == "sp_trust_domain" && entries.size() >= kMaxTrustDomains) {
        throw CommandRejected(name + ": no room for more than " + std::to_string(kMaxTrustDomains) +
                              " trust domains");
      }
      Entry added = object->name == "wan" ? router::new_wan_interface(wanted) : Entry{};
      apply_args(command, added);
      check_entry(*object, added);
      entries.push_back(std::move(added));
      added_.insert({std::string(object->name), wanted});
      return std::string(kOperationSucceeded);
    }
    case router::kDelete: {
      // "cfg wan delete NAME" names the entry before the parameters; "--Name NAME" does too.
      // Further parameters are checked above and otherwise have no effect on a deletion.
      const std::string wanted =
          command.positional.empty() ? last_value(command, key) : command.positional;
      if (wanted.empty()) throw CommandRejected(name + " needs the " + key + " of the entry");
      const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
        const auto v = e.find(key);
        return v != e.end() && v->second == wanted;
      });
      if (it == entries.end()) {
        throw CommandRejected(name + ": there is no entry with " + key + " " + wanted);
      }
      entries.erase(it);
      added_.erase({std::string(object->name), wanted});
      return std::string(kOperationSucceeded);
    }
  }
  throw CommandRejected("unsupported action for " + name);
}

}  // namespace cpe
