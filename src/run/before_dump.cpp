#include "run/before_dump.h"

#include "core/console_label.h"
#include "core/dump_search.h"
#include "core/romd_dump.h"
#include "files/atomic_write.h"

namespace cpe {
namespace {

// The message pane's line when the dump is not on disk, or empty when it is (or was not meant to
// be).
std::string keep_or_warning(const BeforeDumpPorts& ports, const std::function<void()>& poll,
                            BeforeDumpResult& result) {
  try {
    DumpTree dump = fetch_cleaned_dump(ports.device, poll);
    const DumpContent content = saved_dump_content(dump, poll);
    result.read = true;
    result.router_serial = router_serial_number(dump.root());
    if (ports.cleaned) ports.cleaned(dump);
    if (ports.keep) result.path = ports.keep(content);
    return {};
  } catch (const DumpFormatError& e) {
    return std::string(kBeforeDumpNotRead) + e.what();
  } catch (const AnswerTimeout& e) {
    return std::string(kBeforeDumpNotRead) + e.what();
  } catch (const AnswerTooLarge& e) {
    return std::string(kBeforeDumpNotRead) + e.what();
  } catch (const FileWriteError& e) {
    return std::string(kBeforeDumpNotWritten) + e.what();
  }
}

}  // namespace

void read_before_dump(BeforeDump mode, const BeforeDumpPorts& ports, BeforeDumpResult& result) {
  result = {};
  if (mode == BeforeDump::off) return;
  ports.op.insert_message(Pane::log, std::string(kReadingBeforeDump));
  const std::string warning = keep_or_warning(ports, stop_poll(ports.stop_requested), result);
  if (warning.empty()) {
    if (!result.path.empty()) ports.console << ConsoleLabel{"before dump"} << result.path << '\n';
    return;
  }
  ports.console << ConsoleLabel{"before dump"} << warning << '\n';
  ports.op.insert_message(Pane::message, warning);
  if (mode == BeforeDump::require) throw BeforeDumpNotKept();
}

}  // namespace cpe
