// The device operations of a run: sending section texts command by command with the answer
// routed to the panes, saving ROM-D, clearing the device and listing its WAN interfaces. Every
// operation goes through the ports in DeviceContext.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ports/ports.h"
#include "run/explanation.h"
#include "run/run_problems.h"

namespace cpe {

struct DeviceContext {
  Device& device;
  Operator& op;
  Pacer& pacer;
  std::ostream& console;
  RunProblems problems{};             // counted by the operations below
  RunExplanation* explain = nullptr;  // told of every command when given
};

inline constexpr std::chrono::milliseconds kCommandPause{500};
inline constexpr std::chrono::milliseconds kSavePause{1000};

// A normal answer is exactly 20 characters long (counted after UTF-8 decoding) and does not begin
// with "Operation failed", or mentions "Ethernet.Interface"; it goes to the log pane, anything
// else to the message pane.
bool is_normal_answer(std::string_view answer);

// True when a save's answer tells of a failure: it holds "fail" or "error", in any case.
bool reports_failure(std::string_view answer);

// Cuts `section` at every "cfg " and sends each piece with apply_command. Empty pieces are not
// sent at all.
void apply_section(std::string_view section, DeviceContext& ctx);

// Sends one command and routes its answer: log pane command, answer (normal answers only) and an
// empty line; unexpected answers go to the message pane behind their command (counted in
// ctx.problems as not accepted); the answer's length
// goes to the console; then a 0.5 s pause. A command that core/command_refusal.h refuses is not
// sent: the message pane shows its one REFUSED line, with no log line and no pause, and it is
// counted in ctx.problems.
// DeviceError from the device propagates.
void apply_command(const std::string& command, DeviceContext& ctx);

// "zycli save_default save romd", its answer on the console, then a 1 s pause. An answer that
// reports_failure also shows "ROM-D save not confirmed: " and the answer (without its line break)
// in the message pane and is counted in ctx.problems.
void save_romd(DeviceContext& ctx);

// Clears configuration and ROM-D: "sys atcd" (answer read), then the reboot request, not read.
void nuke(DeviceContext& ctx);

// The names of the WAN interfaces on the device, from the name column of "cfg wan get".
std::vector<std::string> get_interfaces(DeviceContext& ctx);

// The name column of a "cfg wan get" answer: pieces 1, 11, 21, ... of the answer split at runs of
// two or more white-space characters, less the first "Name" heading.
std::vector<std::string> parse_interface_names(std::string_view answer);

}  // namespace cpe
