// What the dump export and the dump before clearing share: the router's ROM-D dump fetched with
// one exec request and cleaned of Wi-Fi names, Wi-Fi keys and login passwords, and its saved form
// handed out piece by piece once it is known to fit the saved dump's bound.
#pragma once

#include <functional>

#include "core/dump_tree.h"
#include "ports/ports.h"
#include "run/kept_dump.h"

namespace cpe {

// Told the cleaned dump before any privilege list is written into it; must not throw.
using DumpHook = std::function<void(const DumpTree& cleaned)>;

// Sends kDumpCommand on `device` (no pane line, no pause), reads the answer as the dump and takes
// out the Wi-Fi names and keys and the login groups' passwords. Throws DeviceError from the device
// and DumpFormatError (core/romd_dump.h) for an answer that is not the dump or one the cleaning
// refuses; whatever `poll` throws stops the read (it is called every few ten thousand values).
DumpTree fetch_cleaned_dump(Device& device, const std::function<void()>& poll);

// The saved form of `dump` (write_json, platform line ends) as content for a file. Throws
// DumpFormatError ("the ROM-D dump would take more than 256 MiB when saved") before anything is
// written when it would take more than kMaxSavedDumpBytes. The content calls `poll` for every
// piece; `dump` must outlive it.
DumpContent saved_dump_content(const DumpTree& dump, const std::function<void()>& poll);

// A poll that throws RunCancelled once `stop_requested` says so; does nothing when it is empty.
std::function<void()> stop_poll(const StopRequested& stop_requested);

}  // namespace cpe
