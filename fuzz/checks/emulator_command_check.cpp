#include "fuzz/checks/emulator_command_check.h"

#include <exception>
#include <string>

#include "core/romd_dump.h"
#include "core/utf8.h"
#include "emulator/command_line.h"
#include "emulator/router_emulator.h"
#include "run/device_ops.h"

namespace cpe::fuzz {
namespace {

constexpr std::string_view kFailed = "Operation failed: ";
constexpr std::string_view kSave = "zycli save_default save romd";
constexpr std::string_view kReboot = "sys atcr reboot -f > /dev/null 2>&1 &";

std::string shown(std::string_view command) {
  return "\"" + std::string(command.substr(0, 200)) + "\"";
}

bool is_get(std::string_view command) {
  if (!command.starts_with("cfg ")) return false;
  try {
    return router::parse_cfg_command(command).verb == "get";
  } catch (const router::CommandRejected&) {
    return false;
  }
}

Finding check_dump(std::string_view text) {
  try {
    DumpTree dump = parse_romd_dump(std::string(text));
    clean_wifi(dump);
    clean_login_groups(dump);
  } catch (const std::exception& e) {
    return "the emulator's dump is not one the export takes: " + std::string(e.what());
  }
  return std::nullopt;
}

}  // namespace

Finding check_emulator_commands(std::string_view input) {
  if (input.empty()) return std::nullopt;
  const auto choice = static_cast<unsigned char>(input.front());
  input.remove_prefix(1);

  EmulatorOptions options;
  // A row of the device table (while the table holds up to four).
  options.model = &kDeviceProfiles[(choice & 3U) % kDeviceProfiles.size()];
  options.accept_all = (choice & 4) != 0;
  if (choice & 8) options.wan_names = std::vector<std::string>{};
  RouterEmulator router(options);
  // The configuration as of the last accepted command: a refused one must leave it so. Copied
  // only after a success, which keeps the sanitized build fast enough to fuzz.
  router::RouterConfig running = router.running();
  router::RouterConfig romd = router.romd();

  for (std::size_t sent = 0; sent < kMaxEmulatorCommands && !input.empty(); ++sent) {
    const std::size_t end = input.find('\n');
    const std::string_view command = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

    std::string answer;
    try {
      answer = router.answer(command);
    } catch (const std::exception& e) {
      return "the emulator threw for " + shown(command) + ": " + e.what();
    }

    const std::string_view trimmed = router::trim_blanks(command);
    if (!first_invalid_utf8(command) && first_invalid_utf8(answer)) {
      return "the answer to " + shown(command) + " is not UTF-8";
    }
    if (trimmed == kDumpCommand) {
      if (auto bad = check_dump(answer)) return bad;
      continue;
    }
    if (answer == kOperationSucceeded) {
      if (trimmed == kSave && !(router.romd() == router.running())) {
        return "a save left ROM-D different from the running configuration";
      }
      running = router.running();
      romd = router.romd();
      continue;
    }
    if (answer.starts_with(kFailed)) {
      if (answer.back() != '\n') return "a refusal without its line break: " + shown(answer);
      if (is_normal_answer(answer)) {
        return "the tool takes the refusal " + shown(answer) + " of " + shown(command) +
               " for a normal answer";
      }
      if (!(router.running() == running) || !(router.romd() == romd)) {
        return "the refused command " + shown(command) + " changed the configuration";
      }
      continue;
    }
    if (trimmed == kReboot || is_get(command)) {
      if (!(router.running() == running) || !(router.romd() == romd)) {
        return "listing with " + shown(command) + " changed the configuration";
      }
      continue;
    }
    return "the answer to " + shown(command) + " is neither success nor refusal: " + shown(answer);
  }
  std::string dump;
  try {
    dump = router.answer(kDumpCommand);
  } catch (const std::exception& e) {
    return "the emulator threw for the dump: " + std::string(e.what());
  }
  return check_dump(dump);
}

}  // namespace cpe::fuzz
