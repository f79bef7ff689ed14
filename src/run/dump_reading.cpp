#include "run/dump_reading.h"

#include <string>
#include <string_view>

#include "core/json_writer.h"
#include "core/romd_dump.h"

namespace cpe {

DumpTree fetch_cleaned_dump(Device& device, const std::function<void()>& poll) {
  DumpTree dump = parse_romd_dump(device.exec(std::string(kDumpCommand)), poll);
  clean_wifi(dump);
  clean_login_groups(dump);
  return dump;
}

DumpContent saved_dump_content(const DumpTree& dump, const std::function<void()>& poll) {
  // Worked out from the tree before anything is written, without a writing pass: a small dump
  // of deep nesting can be many times its size once indented.
  if (written_json_size(dump.root(), kPlatformLineEnd, kMaxSavedDumpBytes, poll) >
      kMaxSavedDumpBytes) {
    throw DumpFormatError("the ROM-D dump would take more than 256 MiB when saved");
  }
  return [&dump, poll](const FileSink& write) {
    write_json(dump.root(), kPlatformLineEnd, [&](std::string_view piece) {
      if (poll) poll();
      write(piece);
      return true;
    });
  };
}

std::function<void()> stop_poll(const StopRequested& stop_requested) {
  return [stop_requested] {
    if (stop_requested && stop_requested()) throw RunCancelled();
  };
}

}  // namespace cpe
