#include "run/explanation.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "core/command_refusal.h"
#include "core/section_text.h"

namespace cpe {
namespace {

constexpr std::string_view kCommandStart = "cfg ";

struct Piece {
  std::size_t begin;
  std::size_t end;
};

// The places of the pieces split_commands cuts `text` into; a later piece's place includes the
// "cfg " it starts with.
std::vector<Piece> pieces_of(std::string_view text) {
  std::vector<Piece> pieces;
  std::size_t begin = 0;
  std::size_t search_from = 0;
  while (true) {
    const std::size_t at = text.find(kCommandStart, search_from);
    const std::size_t end = at == std::string_view::npos ? text.size() : at;
    pieces.push_back({begin, end});
    if (at == std::string_view::npos) break;
    begin = at;
    search_from = at + kCommandStart.size();
  }
  return pieces;
}

// The sources whose fragment text makes a refusal of `kind`: the shell character, the option
// mark, or (too long) the longest fragment; all of them when none stands out.
std::vector<ValueSource> refusal_sources(RefusalKind kind, const std::vector<ValueSource>& sources,
                                         const std::vector<std::string_view>& texts) {
  std::vector<ValueSource> chosen;
  if (kind == RefusalKind::too_long) {
    const auto longest = std::max_element(
        texts.begin(), texts.end(),
        [](std::string_view a, std::string_view b) { return a.size() < b.size(); });
    if (longest != texts.end()) chosen.push_back(sources[longest - texts.begin()]);
  } else {
    const bool option = kind == RefusalKind::option_inside_value;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const bool culprit =
          option ? begins_option_from_value(texts[i]) : has_unsafe_character(texts[i]);
      if (culprit) chosen.push_back(sources[i]);
    }
  }
  return chosen.empty() ? sources : chosen;
}

std::uint32_t narrow(std::size_t n) {
  if (n >= UINT32_MAX) throw std::length_error("the run's record of its commands is too long");
  return static_cast<std::uint32_t>(n);
}

}  // namespace

bool RunExplanation::SourcesLess::operator()(const std::vector<ValueSource>& a,
                                             const std::vector<ValueSource>& b) const {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(), [](const ValueSource& x, const ValueSource& y) {
        const auto cells_less = [](const SheetCell& c, const SheetCell& d) {
          return std::tie(c.row, c.column) < std::tie(d.row, d.column);
        };
        if (std::lexicographical_compare(x.cells.begin(), x.cells.end(), y.cells.begin(),
                                         y.cells.end(), cells_less)) {
          return true;
        }
        if (std::lexicographical_compare(y.cells.begin(), y.cells.end(), x.cells.begin(),
                                         x.cells.end(), cells_less)) {
          return false;
        }
        return x.label < y.label;
      });
}

RunExplanation::Text RunExplanation::keep(std::string_view text) {
  if (text.empty()) return {};
  if (chunks_.empty() || chunks_.back().capacity - chunks_.back().size < text.size()) {
    const std::size_t capacity = std::max(kChunkSize, text.size());
    chunks_.push_back({std::make_unique<char[]>(capacity), 0, capacity});
  }
  Chunk& chunk = chunks_.back();
  const Text kept{narrow(chunks_.size() - 1), narrow(chunk.size), narrow(text.size())};
  std::copy(text.begin(), text.end(), chunk.bytes.get() + chunk.size);
  chunk.size += text.size();
  return kept;
}

std::uint32_t RunExplanation::keep_sources(const std::vector<ValueSource>& sources) {
  // Neighbouring commands nearly always come from the same values.
  if (last_sources_ != kNone && source_lists_[last_sources_] == sources) return last_sources_;
  const auto found = source_ids_.find(sources);
  if (found != source_ids_.end()) {
    last_sources_ = found->second;
    return last_sources_;
  }
  last_sources_ = narrow(source_lists_.size());
  source_ids_.emplace(sources, last_sources_);
  source_lists_.push_back(sources);
  return last_sources_;
}

void RunExplanation::begin_section(const std::string& title) {
  if (sections_.empty() || sections_.back() != title) sections_.push_back(title);
}

void RunExplanation::assembled(const std::string& key, const ValueSources& sources,
                               const SectionTrace& trace, std::string_view index_error_line) {
  if (sections_.empty()) sections_.emplace_back();
  const std::uint32_t section = narrow(sections_.size() - 1);
  std::vector<Fragment>& fragments = fragments_[key];
  for (const FragmentTrace& fragment : trace.fragments) {
    const ValueSource source =
        fragment.value < sources.size() ? sources[fragment.value] : ValueSource{};
    if (fragment.begin < fragment.end) fragments.push_back({source, fragment.begin, fragment.end});
    if (fragment.fate) {
      // "E52: \"Standard\" gave no command": the cell the value was read from first.
      const std::string cell = source.cells.empty() ? "" : cell_name(source.cells.front()) + ": ";
      NoteRecord note{NoteKind::value_fate, section, keep_sources({source})};
      note.text = keep(cell + *fragment.fate);
      notes_.push_back(note);
    }
    for (const std::string& warning : fragment.warnings) {
      NoteRecord note{NoteKind::warning, section, keep_sources({source})};
      note.text = keep(warning);
      notes_.push_back(note);
    }
  }
  if (trace.cut_at) {
    std::vector<ValueSource> at;
    if (*trace.cut_at < sources.size()) at.push_back(sources[*trace.cut_at]);
    NoteRecord note{NoteKind::index_error, section, keep_sources(at)};
    note.text = keep(index_error_line);
    notes_.push_back(note);
  }
}

void RunExplanation::section_sent() {
  pending_.clear();
  batches_.clear();
}

void RunExplanation::sending(const std::string& key, std::string_view text) {
  // What is still pending of an earlier text will not be sent, and that text may be gone.
  section_sent();
  Batch batch;
  batch.text = text;
  const auto found = fragments_.find(key);
  if (found != fragments_.end()) batch.fragments = found->second;
  // Fragments do not overlap and pieces come in text order: one sweep over both.
  std::stable_sort(batch.fragments.begin(), batch.fragments.end(),
                   [](const Fragment& a, const Fragment& b) { return a.begin < b.begin; });
  const std::uint32_t batch_index = narrow(batches_.size());
  const std::vector<Fragment>& fragments = batch.fragments;
  std::size_t first = 0;  // the first fragment that may reach into the current piece
  std::vector<ValueSource> sources;
  const std::vector<Piece> pieces = pieces_of(text);
  for (const Piece& piece : pieces) {
    if (piece.begin == piece.end) continue;  // not sent
    while (first < fragments.size() && fragments[first].end <= piece.begin) ++first;
    std::size_t end_fragment = first;
    sources.clear();
    for (; end_fragment < fragments.size() && fragments[end_fragment].begin < piece.end;
         ++end_fragment) {
      if (std::max(fragments[end_fragment].begin, piece.begin) <
          std::min(fragments[end_fragment].end, piece.end)) {
        sources.push_back(fragments[end_fragment].source);
      }
    }
    pending_.push_back({batch_index, narrow(first), narrow(end_fragment), keep_sources(sources),
                        piece.begin, piece.end});
  }
  batches_.push_back(std::move(batch));
}

std::string_view RunExplanation::pending_command(const Pending& pending) const {
  return batches_[pending.batch].text.substr(pending.begin, pending.end - pending.begin);
}

void RunExplanation::pending_parts(const Pending& pending, std::vector<std::string_view>& texts,
                                   std::vector<FragmentPlace>& places) const {
  const Batch& batch = batches_[pending.batch];
  for (std::size_t f = pending.first_fragment; f < pending.end_fragment; ++f) {
    const std::size_t begin = std::max(batch.fragments[f].begin, pending.begin);
    const std::size_t end = std::min(batch.fragments[f].end, pending.end);
    if (begin >= end) continue;
    texts.push_back(batch.text.substr(begin, end - begin));
    places.push_back({begin - pending.begin, end - pending.begin});
  }
}

std::size_t RunExplanation::find_pending(std::string_view command) const {
  // The command sent next is nearly always the first one pending.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (pending_command(pending_[i]) == command) return i;
  }
  return pending_.size();
}

bool RunExplanation::take(std::string_view command, Pending& pending_out) {
  if (sections_.empty()) sections_.emplace_back();
  const std::size_t match = find_pending(command);
  CommandRecord record;
  record.section = narrow(sections_.size() - 1);
  record.text = keep(without_value_marks(command));
  const bool found = match < pending_.size();
  if (found) {
    record.sources = pending_[match].sources;
    pending_out = pending_[match];
    // The ones before it will not be sent.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(match) + 1);
  } else {
    record.sources = keep_sources({});
  }
  commands_.push_back(record);
  return found;
}

void RunExplanation::refused(std::string_view command, const CommandRefusal& refusal) {
  Pending pending;
  const bool found = take(command, pending);
  std::vector<std::string_view> texts;
  std::vector<FragmentPlace> places;
  if (found) pending_parts(pending, texts, places);
  CommandRecord& record = commands_.back();
  record.refusal = narrow(refusals_.size());
  refusals_.push_back(refusal);
  NoteRecord note{NoteKind::refused, record.section};
  note.sources = keep_sources(refusal_sources(refusal.kind, source_lists_[record.sources], texts));
  note.text = keep(refusal.line);
  note.other = record.text;
  note.refusal = record.refusal;
  notes_.push_back(note);
  if (pending_.empty()) batches_.clear();
}

void RunExplanation::keep_answer(std::string_view answer) {
  // A router that does not take a run of commands answers each one alike.
  if (!has_last_answer_ || text_of(last_answer_) != answer) {
    last_answer_ = keep(answer);
    has_last_answer_ = true;
  }
}

void RunExplanation::sent(std::string_view command,
                          const std::optional<std::string>& unexpected_answer) {
  Pending pending;
  const bool found = take(command, pending);
  commands_.back().sent = true;
  if (unexpected_answer) {
    CommandRecord& record = commands_.back();
    // The cell whose value the answer refused comes first; the command's other cells follow.
    std::vector<ValueSource> sources = source_lists_[record.sources];
    std::optional<std::size_t> refused;
    if (found) {
      std::vector<std::string_view> texts;
      std::vector<FragmentPlace> places;
      pending_parts(pending, texts, places);
      const std::vector<ValueSource>& own = source_lists_[pending.sources];
      refused = refused_value_source(pending_command(pending), own, places, *unexpected_answer);
      if (refused) {
        const ValueSource culprit = own[*refused];
        std::erase(sources, culprit);
        sources.insert(sources.begin(), culprit);
      }
    }
    keep_answer(*unexpected_answer);
    NoteRecord note{NoteKind::not_accepted, record.section, keep_sources(sources)};
    note.text = record.text;
    note.other = last_answer_;
    note.refused_value_first = refused.has_value();
    record.note = narrow(notes_.size());
    notes_.push_back(note);
  }
  if (pending_.empty()) batches_.clear();
}

const std::vector<ValueSource>* RunExplanation::next_sources(std::string_view command) const {
  // Pieces are sent in the order they are pending: only the next one can be meant. The log
  // shows a command as it is sent, without its marks.
  if (pending_.empty()) return nullptr;
  const Pending& next = pending_.front();
  const std::string_view pending = pending_command(next);
  if (pending != command && without_value_marks(pending) != command) return nullptr;
  return &source_lists_[next.sources];
}

const std::string& RunExplanation::command_section(std::size_t i) const {
  return sections_[commands_[i].section];
}

std::string_view RunExplanation::command_text(std::size_t i) const {
  return text_of(commands_[i].text);
}

const std::vector<ValueSource>& RunExplanation::command_sources(std::size_t i) const {
  return source_lists_[commands_[i].sources];
}

const CommandRefusal* RunExplanation::command_refusal(std::size_t i) const {
  const std::uint32_t at = commands_[i].refusal;
  return at == kNone ? nullptr : &refusals_[at];
}

std::optional<std::string_view> RunExplanation::command_answer(std::size_t i) const {
  const std::uint32_t note = commands_[i].note;
  if (note == kNone) return std::nullopt;
  return text_of(notes_[note].other);
}

bool RunExplanation::note_text_is(std::size_t i, std::string_view line) const {
  const NoteRecord& note = notes_[i];
  const std::string_view text = text_of(note.text);
  if (note.kind != NoteKind::not_accepted) return text == line;
  const std::string_view answer = text_of(note.other);
  return line.size() == text.size() + answer.size() && line.starts_with(text) &&
         line.ends_with(answer);
}

std::string RunExplanation::note_text(std::size_t i) const {
  const NoteRecord& note = notes_[i];
  std::string text(text_of(note.text));
  if (note.kind == NoteKind::not_accepted) text += text_of(note.other);
  return text;
}

const std::vector<ValueSource>& RunExplanation::note_sources(std::size_t i) const {
  return source_lists_[notes_[i].sources];
}

std::string_view RunExplanation::note_command(std::size_t i) const {
  const NoteRecord& note = notes_[i];
  if (note.kind == NoteKind::refused) return text_of(note.other);
  if (note.kind == NoteKind::not_accepted) return text_of(note.text);
  return {};
}

std::string_view RunExplanation::note_answer(std::size_t i) const {
  const NoteRecord& note = notes_[i];
  return note.kind == NoteKind::not_accepted ? text_of(note.other) : std::string_view();
}

ExplainedCommand RunExplanation::command_value(std::size_t i) const {
  ExplainedCommand command{
      command_section(i), std::string(command_text(i)), command_sources(i), std::nullopt, {},
      commands_[i].sent};
  if (const CommandRefusal* refusal = command_refusal(i)) command.refusal = *refusal;
  if (const auto answer = command_answer(i))
    command.not_accepted = command.command + std::string(*answer);
  return command;
}

ExplainedNote RunExplanation::note_value(std::size_t i) const {
  const NoteRecord& note = notes_[i];
  return {note.kind,
          sections_[note.section],
          note_text(i),
          note_sources(i),
          std::string(note_command(i)),
          std::string(note_answer(i)),
          note.refusal != kNone ? std::string(refusal_reason(refusals_[note.refusal].kind))
                                : std::string(),
          note.refused_value_first};
}

}  // namespace cpe
