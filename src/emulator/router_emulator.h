// A stand-in for the Zyxel router's command line: it answers the commands the tool sends
// ("cfg <object> add|edit|delete|get ...", "zycli save_default save romd", "zycli cfgdump romd",
// "sys atcd", "sys atcr ...") from a running configuration and a saved ROM-D, as the router would.
// An accepted command answers exactly "Operation succeeded\n"; a refused one answers
// "Operation failed: " and the reason, which is never 20 characters long; the reason's beginning
// tells a refusal every router makes from one this model only assumes (ports/model_refusal.h).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emulator/router_config.h"
#include "emulator/router_model.h"

namespace cpe {

inline constexpr std::string_view kOperationSucceeded = "Operation succeeded\n";

struct EmulatorOptions {
  RouterModel model = &model_row(kZyxelEX5601T0);
  // The WAN interfaces of the factory configuration; the model's own when not given. May be empty.
  std::optional<std::vector<std::string>> wan_names;
  // Answer every command but "cfg wan get" and "zycli cfgdump romd" with "Operation
  // succeeded\n", for previews of sheets the emulator's checks would stop. Commands the emulator
  // understands still change its configuration.
  bool accept_all = false;
  // Served verbatim for "zycli cfgdump romd" instead of the dump built from ROM-D. Shared: the
  // options are copied into every connection, and a dump may be large.
  std::shared_ptr<const std::string> dump_text;
  // Or read from this file at each "zycli cfgdump romd", so the emulator holds none of it (a
  // preview's dump may be large). When the file cannot be read, the answer is the shell's error.
  std::optional<std::filesystem::path> dump_file;
};

// Not thread-safe: one command at a time (the SSH server locks around it).
class RouterEmulator {
 public:
  explicit RouterEmulator(EmulatorOptions options = {});

  // The router's standard output for `command`.
  std::string answer(std::string_view command);

  const router::RouterConfig& running() const { return running_; }
  const router::RouterConfig& romd() const { return romd_; }
  const EmulatorOptions& options() const { return options_; }

 private:
  // Throws router::CommandRejected.
  std::string run(std::string_view command);
  std::string run_cfg(std::string_view command);
  router::RouterConfig factory() const;

  EmulatorOptions options_;
  router::RouterConfig running_;
  router::RouterConfig romd_;
  // (object, key value) of the entries the commands since the factory state added: adding one of
  // them again is a duplicate the run made, which every router refuses.
  std::set<std::pair<std::string, std::string>> added_;
};

}  // namespace cpe
