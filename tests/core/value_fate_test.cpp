#include "core/value_fate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/text_forms.h"

namespace cpe {
namespace {

// Translators of the kinds the modules have.
std::string on_only_for_true(const Value& value, RunState&) {
  const std::string word = text::lower(value.text());
  if (word == "false" || word.empty()) return {};
  return word == "true" ? " --Rfc3262Support 1" : " --Rfc3262Support 0";
}
std::string off_only_for_false(const Value& value, RunState&) {
  return text::lower(value.text()) == "false" ? " --Enable 0" : " --Enable 1";
}
std::string only_lower_case_word(const Value& value, RunState&) {
  return value.text() == "standard" ? " --IGMPSnoopingMode standard" : "";
}
std::string never_any_text(const Value&, RunState&) { return {}; }
std::string copies_the_value(const Value& value, RunState&) { return " --Name " + value.text(); }
std::string needs_the_comment(const Value& value, RunState&) {
  return value.customer_value() == "TRUE" ? " --List " + value.comment() : "";
}
std::string counts_its_calls(const Value& value, RunState& state) {
  state.home_networking.warnings.push_back("called");
  return value.text() == "on" ? " --X 1" : "";
}

struct Case {
  Translator translator;
  Value value;
  std::string fate;  // empty: none
};

TEST(ValueFate, ValuesThatWentNowhereOrTurnedAround) {
  const std::vector<Case> cases = {
      {on_only_for_true, Value("yes"),
       R"("yes" gives --Rfc3262Support 0 (only "true" turns it on))"},
      {on_only_for_true, Value(" JA "),
       R"(" JA " gives --Rfc3262Support 0 (only "true" turns it on))"},
      {on_only_for_true, Value("TRUE"), ""},
      {on_only_for_true, Value("no"), ""},
      {on_only_for_true, Value("whatever"), ""},  // no yes or no word: sent as the Part says
      {off_only_for_false, Value("no"), R"("no" gives --Enable 1 (only "false" turns it off))"},
      {off_only_for_false, Value("Nein"), ""},  // not a false word
      {off_only_for_false, Value("1"), ""},
      {only_lower_case_word, Value("Standard"), R"("Standard" gave no command)"},
      {only_lower_case_word, Value("standard"), ""},
      // Values that say nothing is given may give nothing.
      {only_lower_case_word, Value(""), ""},
      {only_lower_case_word, Value(" N/A "), ""},
      {only_lower_case_word, Value("Zyxel Default"), ""},
      {only_lower_case_word, Value("zyxel default / not configured"), ""},
      {only_lower_case_word, Value("None"), ""},
      {only_lower_case_word, Value("nyet"), ""},
      {never_any_text, Value("Standard"), ""},
      {copies_the_value, Value("yes"), ""},
      {needs_the_comment, Value("maybe", "MGMT"), R"("maybe" gave no command)"},
      {needs_the_comment, Value("FALSE", "MGMT"), ""},
  };
  for (const Case& c : cases) {
    RunState state;
    RunState scratch;
    const std::string fragment = c.translator(c.value, scratch);
    const std::string shown = c.value.is_pair() ? c.value.customer_value() : c.value.text();
    EXPECT_EQ(value_fate(c.translator, c.value, state, fragment).value_or(""), c.fate) << shown;
  }
}

TEST(ValueFate, TrialsLeaveTheRunsStateAlone) {
  RunState state;
  EXPECT_EQ(value_fate(counts_its_calls, Value("off?"), state, "").value_or(""),
            R"("off?" gave no command)");
  EXPECT_TRUE(state.home_networking.warnings.empty());
}

}  // namespace
}  // namespace cpe
