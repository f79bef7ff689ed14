// A cleaned dump that could not be saved where the operator said, kept so that the dump of a
// router that has been configured is not lost: readable by its owner only (it is the router's
// whole configuration), beside the run's transcript or in the tool's state folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/atomic_write.h"

namespace cpe {

// $XDG_STATE_HOME/cpe-configurator/ (an absolute XDG_STATE_HOME only), else
// ~/.local/state/cpe-configurator/; empty when neither can be named.
std::filesystem::path state_folder();

// The saved dump's text, handed piece by piece to a sink, so it is never held whole.
using DumpContent = std::function<void(const FileSink&)>;

// Writes `content` (mode 0600) as `<stem>.romd.json` in the first of `folders` (empty ones passed
// over) that takes it, each made (0700) when missing. An existing file is never replaced: "-1",
// "-2" ... are added to the name. Returns the path written; throws FileWriteError naming every
// place tried when none takes it.
std::string keep_dump_in(const DumpContent& content,
                         const std::vector<std::filesystem::path>& folders,
                         const std::string& stem);

// Writes `content` (mode 0600) as `<transcript name without .log>.romd.json` in the transcript's
// folder, or, when there is no transcript or that folder does not take it, as
// `<transcript name or fallback_name>.romd.json` in `state` (made, 0700, when missing). An
// existing file is never replaced: "-1", "-2" ... are added to the name. Returns the path
// written; throws FileWriteError naming every place tried when none takes it.
std::string keep_dump(const DumpContent& content, const std::filesystem::path& transcript,
                      const std::string& fallback_name, const std::filesystem::path& state);

// The same for a text at hand.
std::string keep_dump(std::string_view text, const std::filesystem::path& transcript,
                      const std::string& fallback_name, const std::filesystem::path& state);

}  // namespace cpe
