#include "core/extraction.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "support/grid_builder.h"

namespace cpe {
namespace {

using testing::make_grid;
using testing::row_e;
using testing::row_ef;

TEST(AssignCustomerConfig, PlainAndCommentRowsOfAFullRange) {
  const Grid grid = make_grid(6, {{2, row_e("ETH")}, {3, row_ef("TRUE", "WAN2")}, {4, row_e("")}});
  std::ostringstream console;
  const std::vector<int> comments = {3};
  const ValueList values = assign_customer_config(2, 5, 1, grid, comments, console);
  EXPECT_EQ(values, (ValueList{Value("ETH"), Value("TRUE", "WAN2"), Value("")}));
  EXPECT_EQ(console.str(), "") << "a delivered empty cell is no warning";
}

TEST(AssignCustomerConfig, CommentRowWithoutColumnFReportsItsSheetRow) {
  const Grid grid = make_grid(90, {{86, {"a", "b", "c", "d", "E87"}}});
  std::ostringstream console;
  const std::vector<int> comments = {86};
  const ValueList values = assign_customer_config(86, 87, 1, grid, comments, console);
  EXPECT_EQ(values, ValueList{Value("E87", "")});
  EXPECT_EQ(console.str(), "87 was in comment index and produced an error or is empty\n");
}

TEST(AssignCustomerConfig, RangePastTheLastRowYieldsEmptyValuesWithWarnings) {
  const Grid grid = make_grid(1, {{0, row_e("first")}});
  std::ostringstream console;
  const std::vector<int> comments = {2};
  const ValueList values = assign_customer_config(0, 3, 1, grid, comments, console);
  EXPECT_EQ(values, (ValueList{Value("first"), Value(""), Value("", "")}));
  EXPECT_EQ(console.str(),
            "WARNING: Customer field is \n"
            "3 was in comment index and produced an error or is empty\n"
            "GEEEZUS\n");
}

TEST(AssignCustomerConfig, EmptyRangeAndStep) {
  const Grid grid = make_grid(5, {{0, row_e("a")}, {2, row_e("c")}, {4, row_e("e")}});
  std::ostringstream console;
  EXPECT_TRUE(assign_customer_config(3, 3, 1, grid, {}, console).empty());
  EXPECT_TRUE(assign_customer_config(4, 2, 1, grid, {}, console).empty());
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(assign_customer_config(0, 5, 2, grid, {}, console),
            (ValueList{Value("a"), Value("c"), Value("e")}));
  EXPECT_THROW(assign_customer_config(0, 5, 0, grid, {}, console), std::invalid_argument);
}

TEST(AssignCustomerConfig, CommentIndicesOutsideTheRangeHaveNoEffect) {
  const Grid grid = make_grid(3, {{1, row_ef("x", "y")}});
  std::ostringstream console;
  const std::vector<int> comments = {0, 2, 40};
  EXPECT_EQ(assign_customer_config(1, 2, 1, grid, comments, console), ValueList{Value("x")});
}

TEST(AssignCustomerConfigWhenCommentNextline, TakesTheCommentFromColumnEOfTheNextRow) {
  const Grid grid = make_grid(3, {{0, row_ef("proxy", "not this")}, {1, row_e("5070")}});
  const std::vector<int> comments = {0};
  EXPECT_EQ(assign_customer_config_when_comment_nextline(0, 2, 1, grid, comments),
            (ValueList{Value("proxy", "5070"), Value("5070")}));
}

TEST(AssignCustomerConfigWhenCommentNextline, MissingCellsNeverFail) {
  struct Case {
    const char* name;
    Grid grid;
    std::vector<int> comments;
    Value expected;
  };
  const std::vector<Case> cases = {
      {"comment row that is the last row",
       make_grid(1, {{0, row_e("last")}}),
       {0},
       Value("last", "")},
      {"plain row with cells A to C only",
       make_grid(1, {{0, {"a", "b", "C text"}}}),
       {},
       Value("C text")},
      {"plain row with cells A and B only", make_grid(1, {{0, {"a", "b"}}}), {}, Value("")},
      {"comment row without column E",
       make_grid(2, {{0, {"a"}}, {1, row_e("next")}}),
       {0},
       Value("", "next")},
      {"comment row beyond the grid", Grid{}, {0}, Value("", "")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assign_customer_config_when_comment_nextline(0, 1, 1, c.grid, c.comments),
              ValueList{c.expected})
        << c.name;
  }
}

TEST(CleanHostname, RemovesTheBrandAndBlanks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Zyxel AX 7501", "AX7501"}, {"Zyxel EX 5601-T0", "EX5601-T0"}, {"Zyxel WX 5600", "WX5600"},
      {"AX 7501", "AX7501"},       {"zyxel AX 7501", "zyxelAX7501"},  {"Zyxel\tAX", "\tAX"},
  };
  for (const auto& [model, host] : cases) EXPECT_EQ(clean_hostname(model), host) << model;
}

TEST(ValueForms, PairPartsOfATextAreAnIndexError) {
  EXPECT_THROW(Value("text").comment(), IndexError);
  EXPECT_THROW(Value("text").customer_value(), IndexError);
  EXPECT_THROW(Value("a", "b").text(), ValueFormError);
  EXPECT_EQ(Value("a", "b").comment(), "b");
}

}  // namespace
}  // namespace cpe
