// The run's step between the sheet check and "sys atcd": the router's dump read once more, cleaned
// as the export cleans it, and kept on disk before anything on the router is erased, so that what
// the customer had can still be seen (and compared) after the visit.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ports/ports.h"
#include "run/dump_reading.h"
#include "run/kept_dump.h"
#include "settings/settings.h"

namespace cpe {

inline constexpr std::string_view kReadingBeforeDump = "Reading the router's dump before clearing";
inline constexpr std::string_view kBeforeDumpNotRead =
    "The router's dump before clearing could not be read: ";
inline constexpr std::string_view kBeforeDumpNotWritten =
    "The router's dump before clearing could not be kept: ";
inline constexpr std::string_view kBeforeDumpRequired =
    "the router's dump could not be kept; nothing was cleared";

// Thrown with kBeforeDumpRequired when the setting is "require" and the dump could not be kept;
// the run ends before anything was sent that changes the router.
class BeforeDumpNotKept : public std::runtime_error {
 public:
  BeforeDumpNotKept() : std::runtime_error(std::string(kBeforeDumpRequired)) {}
};

struct BeforeDumpPorts {
  Device& device;
  Operator& op;
  std::ostream& console;
  StopRequested stop_requested = {};
  // Writes the saved form and returns where it went; empty: the dump is read but written nowhere
  // (a preview). Throws FileWriteError.
  std::function<std::string(const DumpContent& content)> keep = {};
  DumpHook cleaned = {};  // told the cleaned dump once it is read, whether or not it is kept
};

struct BeforeDumpResult {
  bool read = false;                         // the dump was read and cleaned
  std::string path;                          // where it was kept; empty: nowhere
  std::optional<std::string> router_serial;  // its first "SerialNumber" member, when it has one
};

// With `mode` off: nothing. Otherwise: log pane kReadingBeforeDump; kDumpCommand sent as the
// export sends it (fetch_cleaned_dump: no pause, the answer in no pane), within the export's
// bounds; `ports.cleaned` told; the saved form written through `ports.keep`, which syncs it to
// disk before it returns. A dump that cannot be read (DumpFormatError: not JSON, over a bound,
// refused by the cleaning; AnswerTimeout; AnswerTooLarge) puts kBeforeDumpNotRead and the reason
// into the message pane, one that cannot be written (FileWriteError) kBeforeDumpNotWritten and
// the reason; with `mode` require either then throws
// BeforeDumpNotKept. Any other DeviceError (an answer that is not UTF-8, a lost connection) and
// RunCancelled go on to the caller: they end the run as for any command. `result` tells what was
// read and kept also when it throws.
void read_before_dump(BeforeDump mode, const BeforeDumpPorts& ports, BeforeDumpResult& result);

}  // namespace cpe
