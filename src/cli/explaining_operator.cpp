#include "cli/explaining_operator.h"

#include "run/refused_value.h"

namespace cpe {

ExplainingOperator::ExplainingOperator(TerminalOperator& shown, const RunExplanation& explanation)
    : shown_(shown), explanation_(explanation) {}

void ExplainingOperator::insert_message(Pane pane, const std::string& text) {
  // The command's sources must be looked up before the run reports it sent.
  const std::vector<ValueSource>* command_sources =
      pane == Pane::log ? explanation_.next_sources(text) : nullptr;
  const std::vector<ValueSource> sources =
      command_sources != nullptr ? *command_sources : std::vector<ValueSource>{};
  shown_.insert_message(pane, text);
  if (pane == Pane::log) {
    print_sources(sources);
    return;
  }
  // A message line that the explanation holds as a note (a refusal, a warning, an answer not
  // accepted, an index error) is noted before it is shown; notes and lines need not come in the
  // same order, so each note is matched once.
  // Nearly always the first note not yet shown: the search starts there.
  const std::size_t notes = explanation_.notes().size();
  note_shown_.resize(notes, false);
  while (first_unshown_ < notes && note_shown_[first_unshown_]) ++first_unshown_;
  for (std::size_t i = first_unshown_; i < notes; ++i) {
    if (!note_shown_[i] && explanation_.note_text_is(i, text)) {
      note_shown_[i] = true;
      print_sources(explanation_.note_sources(i), explanation_.note_refused_value_first(i));
      return;
    }
  }
}

void ExplainingOperator::print_sources(const std::vector<ValueSource>& sources,
                                       bool refused_value_first) {
  for (const std::string& source : described_sources(sources, refused_value_first)) {
    shown_.print_note("      " + source);
  }
}

}  // namespace cpe
