#include "run/explanation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/command_refusal.h"
#include "core/section_text.h"

namespace cpe {
namespace {

using ::testing::ElementsAre;

ValueSource at(int row, const char* label) { return {{SheetCell{row, 4}}, label}; }

// A section text of three values over two commands, as set_section and split_commands give it.
class ExplanationTest : public ::testing::Test {
 protected:
  ExplanationTest() {
    explanation.begin_section("VoIP");
    // "cfg a --X 1" from value 0 (cells E1) and value 1 ("--Y 2", E2); "cfg b --Z 3" from value 2.
    text = "cfg a --X 1 --Y 2cfg b --Z 3";
    SectionTrace trace;
    trace.fragments = {{0, 5, 11, {}}, {1, 11, 17, {"WARNING: odd Y"}}, {2, 17, 28, {}}};
    explanation.assembled("voip", sources, trace, "index error line");
    explanation.sending("voip", text);
  }
  const ValueSources sources = {at(0, "X"), at(1, "Y"), at(2, "Z")};
  std::string text;
  RunExplanation explanation;
};

TEST_F(ExplanationTest, EachCommandHoldsTheSourcesOfItsFragments) {
  ASSERT_NE(explanation.next_sources("cfg a --X 1 --Y 2"), nullptr);
  EXPECT_EQ(*explanation.next_sources("cfg a --X 1 --Y 2"),
            (std::vector<ValueSource>{sources[0], sources[1]}));
  explanation.sent("cfg a --X 1 --Y 2", std::nullopt);
  explanation.sent("cfg b --Z 3", "Operation failed: no\n");
  ASSERT_EQ(explanation.commands().size(), 2u);
  EXPECT_EQ(explanation.commands()[1].sources, (std::vector<ValueSource>{sources[2]}));
  EXPECT_EQ(explanation.commands()[1].section, "VoIP");
  // The warning belongs to the value whose translation added it; the answer to its command.
  ASSERT_EQ(explanation.notes().size(), 2u);
  EXPECT_EQ(explanation.notes()[0].kind, NoteKind::warning);
  EXPECT_THAT(explanation.notes()[0].sources, ElementsAre(sources[1]));
  EXPECT_EQ(explanation.notes()[1].kind, NoteKind::not_accepted);
  EXPECT_THAT(explanation.notes()[1].sources, ElementsAre(sources[2]));
  EXPECT_EQ(explanation.notes()[1].text, "cfg b --Z 3Operation failed: no\n");
  EXPECT_EQ(explanation.notes()[1].command, "cfg b --Z 3");
  EXPECT_EQ(explanation.notes()[1].answer, "Operation failed: no\n");
}

TEST_F(ExplanationTest, RefusalNamesTheValueThatBroughtTheFault) {
  // The second value brought the shell character: only its cell is named.
  RunExplanation fresh;
  fresh.begin_section("VoIP");
  const std::string refused_text = "cfg a --X 1 --Y 2;reboot";
  SectionTrace trace;
  trace.fragments = {{0, 5, 11, {}}, {1, 11, 25, {}}};
  fresh.assembled("voip", sources, trace, "");
  fresh.sending("voip", refused_text);
  const CommandRefusal refusal = *refusal_of(refused_text);
  fresh.refused(refused_text, refusal);
  ASSERT_EQ(fresh.notes().size(), 1u);
  EXPECT_EQ(fresh.notes()[0].kind, NoteKind::refused);
  EXPECT_EQ(fresh.notes()[0].text, refusal.line);
  EXPECT_THAT(fresh.notes()[0].sources, ElementsAre(sources[1]));
  ASSERT_TRUE(fresh.commands()[0].refusal);
  EXPECT_EQ(fresh.commands()[0].refusal->kind, RefusalKind::unsafe_character);
  EXPECT_EQ(fresh.commands()[0].refusal->line, refusal.line);
  EXPECT_FALSE(fresh.commands()[0].sent);
}

TEST(Explanation, TheRefusalsKindNotItsWordingNamesTheCulprit) {
  // Value 0 brought a shell character, value 1 an option of its own, value 2 the most text. The
  // line is reworded on purpose: only the kind may decide whose cell is named.
  const ValueSources sources = {at(0, "X"), at(1, "Y"), at(2, "Z")};
  const std::string option = with_value_marks("--Y");
  const std::string command =
      "cfg a --X 1;" + std::string(" ") + option + " " + std::string(40, 'z');
  const std::size_t option_at = command.find(option);
  struct Case {
    RefusalKind kind;
    ValueSource named;
  };
  const std::vector<Case> cases = {{RefusalKind::unsafe_character, sources[0]},
                                   {RefusalKind::option_inside_value, sources[1]},
                                   {RefusalKind::too_long, sources[2]}};
  for (const Case& c : cases) {
    RunExplanation explanation;
    explanation.begin_section("VoIP");
    SectionTrace trace;
    trace.fragments = {{0, 0, option_at, {}},
                       {1, option_at, option_at + option.size(), {}},
                       {2, option_at + option.size(), command.size(), {}}};
    explanation.assembled("voip", sources, trace, "");
    explanation.sending("voip", command);
    explanation.refused(command, CommandRefusal{c.kind, "NOT SENT: " + command});
    ASSERT_EQ(explanation.notes().size(), 1u) << static_cast<int>(c.kind);
    EXPECT_THAT(explanation.notes()[0].sources, ElementsAre(c.named)) << static_cast<int>(c.kind);
  }
}

TEST(Explanation, IndexErrorNamesTheValueWhereAssemblyStopped) {
  const ValueSources sources = {at(0, "X"), at(1, "Y")};
  RunExplanation explanation;
  explanation.begin_section("Home Networking");
  SectionTrace stopped;
  stopped.cut_at = 1;
  explanation.assembled("homenet", sources, stopped, "WARNING: Index error");
  SectionTrace ran_short;
  ran_short.cut_at = 2;  // the list ran out: no value to name
  explanation.assembled("homenet", sources, ran_short, "WARNING: Index error");
  ASSERT_EQ(explanation.notes().size(), 2u);
  EXPECT_EQ(explanation.notes()[0].kind, NoteKind::index_error);
  EXPECT_EQ(explanation.notes()[0].text, "WARNING: Index error");
  EXPECT_THAT(explanation.notes()[0].sources, ElementsAre(sources[1]));
  EXPECT_TRUE(explanation.notes()[1].sources.empty());
}

}  // namespace
}  // namespace cpe

namespace cpe {
namespace {

// One value per command over `count` commands of `width` bytes each, all sent, every answer
// not the normal one: the answers alternate between runs of the same one and new ones.
struct LongSection {
  std::vector<std::string> commands;
  std::vector<std::string> answers;
  ValueSources sources;
};

LongSection long_section(std::size_t count, std::size_t width) {
  LongSection section;
  for (std::size_t i = 0; i < count; ++i) {
    std::string command = "cfg d --N " + std::to_string(i) + " ";
    command.resize(width, static_cast<char>('a' + i % 26));
    section.commands.push_back(command);
    // Three alike, then one of its own.
    section.answers.push_back(i % 4 == 3 ? "Operation failed: " + std::to_string(i) + "\n"
                                         : std::string("Operation failed: full\n"));
    section.sources.push_back(
        {{SheetCell{static_cast<int>(i % 7), 4}}, "row " + std::to_string(i % 7)});
  }
  return section;
}

TEST(ExplanationRecordTest, EveryCommandAndAnswerReadsBackExactlyPastTheBuffersChunks) {
  // {commands, width}: many short ones over several of the texts' chunks, and commands longer
  // than a chunk.
  for (const auto& [count, width] :
       {std::pair<std::size_t, std::size_t>{40000, 60}, {3, (std::size_t{1} << 20) + 17}}) {
    const LongSection section = long_section(count, width);
    std::string text;
    SectionTrace trace;
    for (std::size_t i = 0; i < count; ++i) {
      trace.fragments.push_back({i, text.size(), text.size() + width, {}});
      text += section.commands[i];
    }
    RunExplanation explanation;
    explanation.begin_section("Trust domains");
    explanation.assembled("td", section.sources, trace, "");
    explanation.sending("td", text);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_NE(explanation.next_sources(section.commands[i]), nullptr) << i;
      explanation.sent(section.commands[i], section.answers[i]);
    }
    ASSERT_EQ(explanation.commands().size(), count);
    ASSERT_EQ(explanation.notes().size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      const ExplainedCommand command = explanation.commands()[i];
      ASSERT_EQ(command.command, section.commands[i]) << i;
      EXPECT_EQ(command.not_accepted, section.commands[i] + section.answers[i]) << i;
      EXPECT_THAT(command.sources, ElementsAre(section.sources[i])) << i;
      EXPECT_EQ(command.section, "Trust domains");
      EXPECT_EQ(explanation.note_answer(i), section.answers[i]) << i;
      EXPECT_TRUE(explanation.note_text_is(i, section.commands[i] + section.answers[i])) << i;
      EXPECT_FALSE(explanation.note_text_is(i, section.commands[i] + "Operation failed: x\n"));
    }
  }
}

TEST(ExplanationRecordTest, APassedOverPieceKeepsTheSourcesOfTheOneSent) {
  // The first piece is never reported: the second still gets its own cells, and the next one
  // after it is the one pending.
  const ValueSources sources = {at(0, "X"), at(1, "Y"), at(2, "Z")};
  RunExplanation explanation;
  explanation.begin_section("VoIP");
  SectionTrace trace;
  trace.fragments = {{0, 0, 11, {}}, {1, 11, 22, {}}, {2, 22, 33, {}}};
  explanation.assembled("voip", sources, trace, "");
  explanation.sending("voip", "cfg a --X 1cfg b --Y 2cfg c --Z 3");
  explanation.sent("cfg b --Y 2", std::nullopt);
  ASSERT_NE(explanation.next_sources("cfg c --Z 3"), nullptr);
  EXPECT_THAT(*explanation.next_sources("cfg c --Z 3"), ElementsAre(sources[2]));
  EXPECT_EQ(explanation.next_sources("cfg a --X 1"), nullptr);
  explanation.sent("cfg c --Z 3", std::nullopt);
  ASSERT_EQ(explanation.commands().size(), 2u);
  EXPECT_THAT(explanation.commands()[0].sources, ElementsAre(sources[1]));
  EXPECT_THAT(explanation.commands()[1].sources, ElementsAre(sources[2]));
  // Nothing is pending any more: a command from elsewhere has no cells.
  explanation.sent("cfg z", std::nullopt);
  EXPECT_TRUE(explanation.commands()[2].sources.empty());
}

}  // namespace
}  // namespace cpe
