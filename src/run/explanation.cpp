#include "run/explanation.h"

#include <algorithm>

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
                                         const std::vector<std::string>& texts) {
  std::vector<ValueSource> chosen;
  if (kind == RefusalKind::too_long) {
    const auto longest = std::max_element(
        texts.begin(), texts.end(),
        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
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

}  // namespace

void RunExplanation::begin_section(const std::string& title) { section_ = title; }

void RunExplanation::assembled(const std::string& key, const ValueSources& sources,
                               const SectionTrace& trace, std::string_view index_error_line) {
  std::vector<Fragment>& fragments = fragments_[key];
  for (const FragmentTrace& fragment : trace.fragments) {
    const ValueSource source =
        fragment.value < sources.size() ? sources[fragment.value] : ValueSource{};
    if (fragment.begin < fragment.end) fragments.push_back({source, fragment.begin, fragment.end});
    if (fragment.fate) {
      // "E52: \"Standard\" gave no command": the cell the value was read from first.
      const std::string cell = source.cells.empty() ? "" : cell_name(source.cells.front()) + ": ";
      notes_.push_back({NoteKind::value_fate, section_, cell + *fragment.fate, {source}, {}, {}});
    }
    for (const std::string& warning : fragment.warnings) {
      notes_.push_back({NoteKind::warning, section_, warning, {source}, {}, {}});
    }
  }
  if (trace.cut_at) {
    std::vector<ValueSource> at;
    if (*trace.cut_at < sources.size()) at.push_back(sources[*trace.cut_at]);
    notes_.push_back({NoteKind::index_error, section_, std::string(index_error_line), at, {}, {}});
  }
}

void RunExplanation::sending(const std::string& key, std::string_view text) {
  const auto found = fragments_.find(key);
  // Fragments do not overlap and pieces come in text order: one sweep over both.
  std::vector<Fragment> fragments;
  if (found != fragments_.end()) fragments = found->second;
  std::stable_sort(fragments.begin(), fragments.end(),
                   [](const Fragment& a, const Fragment& b) { return a.begin < b.begin; });
  std::size_t first = 0;  // the first fragment that may reach into the current piece
  for (const Piece& piece : pieces_of(text)) {
    if (piece.begin == piece.end) continue;  // not sent
    Pending pending;
    pending.command = std::string(text.substr(piece.begin, piece.end - piece.begin));
    while (first < fragments.size() && fragments[first].end <= piece.begin) ++first;
    for (std::size_t f = first; f < fragments.size() && fragments[f].begin < piece.end; ++f) {
      const std::size_t begin = std::max(fragments[f].begin, piece.begin);
      const std::size_t end = std::min(fragments[f].end, piece.end);
      if (begin >= end) continue;
      pending.sources.push_back(fragments[f].source);
      pending.texts.emplace_back(text.substr(begin, end - begin));
      pending.places.push_back({begin - piece.begin, end - piece.begin});
    }
    pending_.push_back(std::move(pending));
  }
}

std::vector<RunExplanation::Pending>::iterator RunExplanation::find_pending(
    std::string_view command) {
  // The command sent next is nearly always the first one pending.
  return std::find_if(pending_.begin() + static_cast<std::ptrdiff_t>(next_pending_), pending_.end(),
                      [&](const Pending& p) { return p.command == command; });
}

ExplainedCommand* RunExplanation::take(std::string_view command, Pending* pending_out) {
  const auto match = find_pending(command);
  ExplainedCommand explained{section_, without_value_marks(command), {}, {}, {}, false};
  if (match != pending_.end()) {
    explained.sources = match->sources;
    *pending_out = std::move(*match);
    // The ones before it will not be sent; they are passed over, not erased one by one.
    next_pending_ = static_cast<std::size_t>(match - pending_.begin()) + 1;
    if (next_pending_ == pending_.size()) {
      pending_.clear();
      next_pending_ = 0;
    }
  }
  commands_.push_back(std::move(explained));
  return &commands_.back();
}

void RunExplanation::refused(std::string_view command, const CommandRefusal& refusal) {
  Pending pending;
  ExplainedCommand* explained = take(command, &pending);
  explained->refusal = refusal;
  notes_.push_back({NoteKind::refused,
                    section_,
                    refusal.line,
                    refusal_sources(refusal.kind, pending.sources, pending.texts),
                    explained->command,
                    {},
                    refusal_reason(refusal.kind)});
}

void RunExplanation::sent(std::string_view command,
                          const std::optional<std::string>& unexpected_answer) {
  Pending pending;
  ExplainedCommand* explained = take(command, &pending);
  explained->sent = true;
  if (unexpected_answer) {
    explained->not_accepted = explained->command + *unexpected_answer;
    // The cell whose value the answer refused comes first; the command's other cells follow.
    std::vector<ValueSource> sources = explained->sources;
    const std::optional<std::size_t> refused =
        refused_value_source(pending.command, pending.sources, pending.places, *unexpected_answer);
    if (refused) {
      const ValueSource culprit = pending.sources[*refused];
      std::erase(sources, culprit);
      sources.insert(sources.begin(), culprit);
    }
    notes_.push_back({NoteKind::not_accepted,
                      section_,
                      explained->not_accepted,
                      std::move(sources),
                      explained->command,
                      *unexpected_answer,
                      {},
                      refused.has_value()});
  }
}

const std::vector<ValueSource>* RunExplanation::next_sources(std::string_view command) const {
  // Pieces are sent in the order they are pending: only the next one can be meant. The log
  // shows a command as it is sent, without its marks.
  if (next_pending_ >= pending_.size()) return nullptr;
  const Pending& next = pending_[next_pending_];
  if (next.command != command && without_value_marks(next.command) != command) return nullptr;
  return &next.sources;
}

}  // namespace cpe
