// The cells behind a run: for each command the values (and so the sheet cells) whose fragments it
// holds, and for each refusal, index error, translator warning and answer the router did not
// accept, the values it came from. The run reports to it as it goes when one is given; nothing the
// run sends or shows changes.
//
// A run may send millions of commands, so the record is kept compact: every text once in one
// buffer, each section title and each list of sources once (the commands and notes refer to them),
// an answer the router gives again and again once. ExplainedCommand and ExplainedNote are the
// records as values, made when asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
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

class RunExplanation;

// The commands or the notes of an explanation as a list of values, each made when it is read.
template <typename Record>
class ExplainedList {
 public:
  class iterator {
   public:
    using value_type = Record;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const RunExplanation* owner, std::size_t at) : owner_(owner), at_(at) {}
    Record operator*() const;
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++at_;
      return was;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    const RunExplanation* owner_ = nullptr;
    std::size_t at_ = 0;
  };
  using const_iterator = iterator;
  using value_type = Record;

  ExplainedList(const RunExplanation& owner, std::size_t size) : owner_(&owner), size_(size) {}
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Record operator[](std::size_t i) const { return *iterator(owner_, i); }
  iterator begin() const { return {owner_, 0}; }
  iterator end() const { return {owner_, size_}; }

 private:
  const RunExplanation* owner_;
  std::size_t size_;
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
  // The section text `key` (as assembled) is about to be cut into commands and sent. `text` is
  // read, not copied, until section_sent or the next sending: it must stay as it is meanwhile.
  void sending(const std::string& key, std::string_view text);
  // The commands of the text given to sending have all been reported, or never will be.
  void section_sent();
  // apply_command reports each command: refused with its line, or sent with the answer it got
  // when that was not the normal one (`unexpected_answer` nullopt for a normal answer).
  void refused(std::string_view command, const CommandRefusal& refusal);
  void sent(std::string_view command, const std::optional<std::string>& unexpected_answer);

  ExplainedList<ExplainedCommand> commands() const { return {*this, commands_.size()}; }
  ExplainedList<ExplainedNote> notes() const { return {*this, notes_.size()}; }

  // The parts of command `i` without copies, for reports that go through every command.
  const std::string& command_section(std::size_t i) const;
  std::string_view command_text(std::size_t i) const;
  const std::vector<ValueSource>& command_sources(std::size_t i) const;
  const CommandRefusal* command_refusal(std::size_t i) const;  // null when it was not refused
  // The router's answer when it was not the normal one; nullopt otherwise.
  std::optional<std::string_view> command_answer(std::size_t i) const;

  // The parts of note `i` without copies.
  NoteKind note_kind(std::size_t i) const { return notes_[i].kind; }
  // Whether its message-pane line is `line`.
  bool note_text_is(std::size_t i, std::string_view line) const;
  std::string note_text(std::size_t i) const;
  const std::vector<ValueSource>& note_sources(std::size_t i) const;
  std::string_view note_command(std::size_t i) const;
  std::string_view note_answer(std::size_t i) const;
  bool note_refused_value_first(std::size_t i) const { return notes_[i].refused_value_first; }

  // The sources of the command `command` (with or without its marks) when it is the one about to
  // be sent next.
  const std::vector<ValueSource>* next_sources(std::string_view command) const;

 private:
  // A text in chunks_: which one, where in it and how long. A text never straddles two chunks.
  struct Text {
    std::uint32_t chunk = 0;
    std::uint32_t begin = 0;
    std::uint32_t size = 0;
  };
  // The texts are kept in chunks of this size (a longer text in one of its own): the buffer
  // grows without a copy of what it holds.
  static constexpr std::size_t kChunkSize = std::size_t{1} << 20;
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;  // used
    std::size_t capacity = 0;
  };
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct CommandRecord {
    Text text;  // without the value marks
    std::uint32_t section = 0;
    std::uint32_t sources = 0;
    std::uint32_t refusal = kNone;  // into refusals_
    std::uint32_t note = kNone;     // its not_accepted note
    bool sent = false;
  };
  struct NoteRecord {
    NoteKind kind;
    std::uint32_t section = 0;
    std::uint32_t sources = 0;
    Text text = {};                 // the line; not_accepted: the command, which the answer follows
    Text other = {};                // refused: the command; not_accepted: the answer
    std::uint32_t refusal = kNone;  // refused: into refusals_
    bool refused_value_first = false;
  };
  struct Fragment {
    ValueSource source;
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  // One section text being sent (the caller's, see sending) and its fragments in text order.
  struct Batch {
    std::string_view text;
    std::vector<Fragment> fragments;
  };
  // A piece of a batch's text not yet reported: the command with its marks, as apply_command
  // gets it, and the fragments that reach into it.
  struct Pending {
    std::uint32_t batch = 0;
    std::uint32_t first_fragment = 0;
    std::uint32_t end_fragment = 0;
    std::uint32_t sources = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  struct SourcesLess {
    bool operator()(const std::vector<ValueSource>& a, const std::vector<ValueSource>& b) const;
  };

  Text keep(std::string_view text);
  std::string_view text_of(Text text) const {
    if (text.size == 0) return {};
    return {chunks_[text.chunk].bytes.get() + text.begin, text.size};
  }
  std::uint32_t keep_sources(const std::vector<ValueSource>& sources);
  // Sets last_answer_ to `answer`, kept again only when it differs from the last one.
  void keep_answer(std::string_view answer);
  std::string_view pending_command(const Pending& pending) const;
  // The parts of each source's fragment inside the pending command, and where they lie in it.
  void pending_parts(const Pending& pending, std::vector<std::string_view>& texts,
                     std::vector<FragmentPlace>& places) const;
  // The pending command `command` (the first not yet reported) made a command record; false when
  // none matched.
  bool take(std::string_view command, Pending& pending_out);
  std::size_t find_pending(std::string_view command) const;

  friend class ExplainedList<ExplainedCommand>::iterator;
  friend class ExplainedList<ExplainedNote>::iterator;
  ExplainedCommand command_value(std::size_t i) const;
  ExplainedNote note_value(std::size_t i) const;

  std::map<std::string, std::vector<Fragment>, std::less<>> fragments_;
  std::vector<Batch> batches_;
  // Taken and passed-over ones leave from the front, so the record of a long section's commands
  // grows as its pending pieces shrink.
  std::deque<Pending> pending_;
  bool value_fates_ = false;

  std::vector<Chunk> chunks_;
  std::vector<std::string> sections_;
  std::deque<std::vector<ValueSource>> source_lists_;  // stays put as it grows
  std::uint32_t last_sources_ = kNone;
  std::map<std::vector<ValueSource>, std::uint32_t, SourcesLess> source_ids_;
  std::vector<CommandRefusal> refusals_;
  Text last_answer_;
  bool has_last_answer_ = false;
  // Deques: they grow without a second copy of what they hold.
  std::deque<CommandRecord> commands_;
  std::deque<NoteRecord> notes_;
};

template <>
inline ExplainedCommand ExplainedList<ExplainedCommand>::iterator::operator*() const {
  return owner_->command_value(at_);
}
template <>
inline ExplainedNote ExplainedList<ExplainedNote>::iterator::operator*() const {
  return owner_->note_value(at_);
}

}  // namespace cpe
