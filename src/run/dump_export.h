// The last stage of a configuration run: the router's ROM-D dump fetched, cleaned of Wi-Fi names,
// Wi-Fi keys and login passwords, optionally given the access privilege page lists composed from
// the sheet's privilege rows, and saved where the operator chose.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/grid_rows.h"
#include "core/models.h"
#include "core/run_state.h"
#include "ports/ports.h"
#include "run/dump_reading.h"
#include "run/kept_dump.h"

namespace cpe {

// Runs the export for the run's device model `model`, in this order:
//  1. asks `op` for the save path and writes it on `console`;
//  2. sends kDumpCommand on `device` (one exec request: no pane line, no pause) and reads the
//     answer as the dump;
//  3-5. cleans the Wi-Fi names and keys and the login groups' passwords (run/dump_reading.h),
//     then tells `cleaned` (when given) of the cleaned dump, whether or not it is saved;
//  6-7. when the operator's privileges box is ticked: log pane "Adding Access Privileges ... ",
//     the privilege rows (`state.traversal_dict` "accp") of `grid` fed to
//     cfg_privilege::set_privilege with the model's table (a model without one of its own first
//     gets the message pane line "Unidentified CPE Selected, using default
//     privilege commands ... "), duplicates removed, log pane "Injecting Access Privileges to "
//     and the path, the page lists of `state.privileges` written into the second and third login
//     groups, message pane "Access Privileges added ...";
//  8. unless the path is empty (dialog cancelled), replaces the file at the path with the dump
//     in the saved-dump format (write_json, platform line ends), atomically, written as it is
//     made; a dump that would take more than kMaxSavedDumpBytes is refused before anything is
//     written ("the ROM-D dump would take more than 256 MiB when saved");
//  then the message pane says what became of it: "ROM-D dump saved to " and the path, or "ROM-D
//  dump not saved: no file was chosen".
// Throws, ending the run, DeviceError (exec failed), DumpFormatError (answer not the dump, or
// nested deeper than 512 levels; no second or third login group with the box ticked),
// FileWriteError (the path cannot be written; an earlier file there stays as it was) and
// std::logic_error (a layout without privilege rows), and RunCancelled within a second of
// `stop_requested` turning true while the dump is read, measured or written. No file is written
// when it throws.
//
// A dump that cannot be written is not dropped: the message pane says "ROM-D dump not saved: "
// and why, and op.save_path_after_failure is asked for another path until one takes it; when the
// operator gives none, `keep` (when given) writes it elsewhere and returns where, and the message
// pane says "ROM-D dump kept in " and that path (or "ROM-D dump kept nowhere: " and why), before
// the FileWriteError ends the run.
using DumpKeeper = std::function<std::string(const DumpContent& content)>;
void export_dump(Device& device, Operator& op, const Grid& grid, const DeviceProfile& model,
                 RunState& state, std::ostream& console, const StopRequested& stop_requested = {},
                 const DumpKeeper& keep = {}, const DumpHook& cleaned = {});

}  // namespace cpe
