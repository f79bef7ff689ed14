// The cells behind a run: for each command the values (and so the sheet cells) whose fragments it
// holds, and for each refusal, index error, translator warning and answer the router did not
// accept, the values it came from. The run reports to it as it goes when one is given; nothing the
// run sends or shows changes.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_refusal.h"
#include "core/provenance.h"
#include "run/refused_value.h"

namespace cpe {

struct ExplainedCommand {
  std::string section;  // the title of its section
  std::string command;  // as the sheet has it (without the value marks)
  std::vector<ValueSource> sources;
  std::optional<CommandRefusal> refusal;  // why it was not sent; empty when it was sent
  std::string not_accepted;  // its message-pane line (command and answer) when the answer was
                             // not the normal one
  bool sent = false;
};

// value_fate: what a translator made of a value, where it went nowhere or turned around
// (core/value_fate.h); only when the fates are asked for.
enum class NoteKind { refused, index_error, warning, not_accepted, value_fate };

struct ExplainedNote {
  NoteKind kind;
  std::string section;
  std::string text;  // the message-pane line
  std::vector<ValueSource> sources;
  // refused and not_accepted: the command as the sheet has it; not_accepted: the router's answer
  // (`text` is the command followed by it).
  std::string command;
  std::string answer;
  std::string reason = {};  // refused: refusal_reason of its kind (core/command_refusal.h)
  // not_accepted: the first of `sources` brought the value the answer refused
  // (run/refused_value.h); the others follow in the command's order.
  bool refused_value_first = false;
};

class RunExplanation {
 public:
  // Whether assembly should judge each value's fate (the sheet check asks for it).
  void want_value_fates(bool wanted) { value_fates_ = wanted; }
  bool wants_value_fates() const { return value_fates_; }
  // The run begins the section titled `title` (the progress title).
  void begin_section(const std::string& title);
  // The section text `key` was assembled further from values with `sources`, as `trace` tells;
  // `index_error_line` is what the message pane shows when the trace says assembly stopped.
  void assembled(const std::string& key, const ValueSources& sources, const SectionTrace& trace,
                 std::string_view index_error_line);
  // The section text `key` (as assembled) is about to be cut into commands and sent.
  void sending(const std::string& key, std::string_view text);
  // apply_command reports each command: refused with its line, or sent with the answer it got
  // when that was not the normal one (`unexpected_answer` nullopt for a normal answer).
  void refused(std::string_view command, const CommandRefusal& refusal);
  void sent(std::string_view command, const std::optional<std::string>& unexpected_answer);

  const std::vector<ExplainedCommand>& commands() const { return commands_; }
  const std::vector<ExplainedNote>& notes() const { return notes_; }
  // The sources of the command `command` (with or without its marks) when it is the one about to
  // be sent next.
  const std::vector<ValueSource>* next_sources(std::string_view command) const;

 private:
  struct Fragment {
    ValueSource source;
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  struct Pending {
    std::string command;  // with the marks, as apply_command gets it
    std::vector<ValueSource> sources;
    std::vector<std::string> texts;     // the part of each source's fragment inside the command
    std::vector<FragmentPlace> places;  // where each of those parts lies in the command
  };
  // The pending command `command` (the first not yet reported), moved into commands_.
  ExplainedCommand* take(std::string_view command, Pending* pending_out);
  std::vector<Pending>::iterator find_pending(std::string_view command);

  std::string section_;
  std::map<std::string, std::vector<Fragment>, std::less<>> fragments_;
  std::vector<Pending> pending_;
  std::size_t next_pending_ = 0;
  bool value_fates_ = false;  // pending_ before it are taken or passed over
  std::vector<ExplainedCommand> commands_;
  std::vector<ExplainedNote> notes_;
};

}  // namespace cpe
