#include "core/dump_tree_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/json_writer.h"

namespace cpe {
namespace {

using Reason = JsonReadError::Reason;

// The document as the saved-dump writer puts it, on one line for short expectations (texts hold
// no raw line feed, so every one is the writer's).
std::string read_back(const std::string& text) {
  std::istringstream lines(write_json(read_dump_tree(text).root()));
  std::string out;
  for (std::string line; std::getline(lines, line);)
    out += line.substr(line.find_first_not_of(' '));
  return out;
}

std::string nested(int levels, const std::string& inside = "1") {
  std::string text;
  for (int i = 0; i < levels; ++i) text += i % 2 ? "[" : "{\"k\":";
  text += inside;
  for (int i = levels - 1; i >= 0; --i) text += i % 2 ? "]" : "}";
  return text;
}

TEST(ReadDumpTree, KeysGivenTwiceKeepTheFirstPlaceAndTheLastValue) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {R"({"a":{"x":1},"b":2,"a":[4]})", R"({"a":[4],"b":2})"},
      {R"({"a":1,"a":2,"a":3})", R"({"a":3})"},
      {R"({"":1,"":2})", R"({"":2})"},
      // Keys that differ only after their first and last eight bytes.
      {R"({"abcdefgh1ijklmnop":1,"abcdefgh2ijklmnop":2,"abcdefgh1ijklmnop":3})",
       R"({"abcdefgh1ijklmnop":3,"abcdefgh2ijklmnop":2})"},
      // Escaped and plain spellings of one key are one key.
      {R"({"\u0061":1,"a":2})", R"({"a":2})"},
      {R"([{"k":1,"k":2},{"k":3}])", R"([{"k":2},{"k":3}])"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_back(text), expected) << text;

  // A wide map: every member but the repeats in place.
  std::string wide = "{";
  std::string expected = "{";
  for (int i = 0; i < 1000; ++i) {
    wide += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    expected += "\"m" + std::to_string(i) + "\":" + std::to_string(i == 500 ? -1 : i) + ",";
  }
  wide += "\"m500\":-1}";
  expected.back() = '}';
  EXPECT_EQ(read_back(wide), expected);
}

// Keys that share their length and their ends, a counter in the middle, as a router's host table
// names them: each is told apart from the others, and a repeat among them is still found.
TEST(ReadDumpTree, KeysThatDifferOnlyInTheMiddleAreToldApart) {
  const auto key = [](int i) {
    std::string counter = std::to_string(100000 + i).substr(1);
    return "Device.Hosts.Host." + counter + ".IPAddress";
  };
  std::string map = "{";
  std::string expected = "{";
  for (int i = 0; i < 5000; ++i) {
    map += "\"" + key(i) + "\":" + std::to_string(i) + ",";
    expected += "\"" + key(i) + "\":" + std::to_string(i == 1234 ? -7 : i) + ",";
  }
  map += "\"" + key(1234) + "\":-7}";
  expected.back() = '}';
  EXPECT_EQ(read_back(map), expected);
}

// Every value counts against the limit (maps and lists too); the poll is called as the read
// goes, and what it throws ends the read.
TEST(ReadDumpTree, TheValueLimitAndThePoll) {
  const auto zeros = [](std::size_t n) {
    std::string text = "[";
    for (std::size_t i = 0; i < n; ++i) text += i ? ",0" : "0";
    return text + "]";
  };
  EXPECT_NO_THROW(read_dump_tree(zeros(9), kMaxDumpDepth, {10, {}}));
  try {
    read_dump_tree(zeros(10), kMaxDumpDepth, {10, {}});
    ADD_FAILURE() << "11 values read under a limit of 10";
  } catch (const JsonReadError& e) {
    EXPECT_EQ(e.reason(), Reason::too_many_values);
  }
  int polls = 0;
  read_dump_tree(zeros(3 * kValuesBetweenPolls), kMaxDumpDepth,
                 {std::size_t(-1), [&] { ++polls; }});
  EXPECT_EQ(polls, 3);
  struct Stop {};
  EXPECT_THROW(read_dump_tree(zeros(kValuesBetweenPolls), kMaxDumpDepth,
                              {std::size_t(-1), [] { throw Stop{}; }}),
               Stop);
}

// The memory a read takes is counted as it goes (the text, the tree, the reader's stacks), and
// the read stops before it passes the bound, whatever holds the bytes.
TEST(ReadDumpTree, TheMemoryBound) {
  const auto list_of = [](const std::string& item, std::size_t n) {
    std::string text = "[";
    for (std::size_t i = 0; i < n; ++i) (text += i ? "," : "") += item;
    return text + "]";
  };
  struct Case {
    std::string name;
    std::string text;
    std::size_t fits;     // a bound the read stays within
    std::size_t refused;  // a bound it passes
  };
  // 16 bytes a list element, 32 a map member; a text with an escape is copied.
  const std::vector<Case> cases = {
      {"long list", list_of("0", 100'000), 2'500'000, 2'200'000},
      {"wide map",
       [] {
         std::string text = "{";
         for (int i = 0; i < 50'000; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
         return text + "}";
       }(),
       2'900'000, 2'500'000},
      {"small maps", list_of(R"({"a":0})", 50'000), 3'800'000, 3'300'000},
      {"decoded texts", list_of("\"" + std::string(1000, 'x') + "\\n\"", 2'000), 4'400'000,
       3'900'000},
  };
  for (const Case& c : cases) {
    EXPECT_NO_THROW(read_dump_tree(c.text, kMaxDumpDepth, {.max_tree_bytes = c.fits})) << c.name;
    try {
      read_dump_tree(c.text, kMaxDumpDepth, {.max_tree_bytes = c.refused});
      ADD_FAILURE() << c.name << ": read within " << c.refused << " bytes";
    } catch (const JsonReadError& e) {
      EXPECT_EQ(e.reason(), Reason::too_much_memory) << c.name;
    }
  }
  // The text alone is counted: a bound below its size refuses even the smallest tree.
  EXPECT_THROW(read_dump_tree(std::string(100, ' ') + "0", kMaxDumpDepth, {.max_tree_bytes = 50}),
               JsonReadError);
}

TEST(ReadDumpTree, NumbersKeepTheFormsTheWriterNeeds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[0,-0,-1,86400]", "[0,0,-1,86400]"},
      {"[123456789012345678901234567890,-9223372036854775809]",
       "[123456789012345678901234567890,-9223372036854775809]"},
      {"[1E2,1e-7,1.5e16,-0.0,0.5]", "[100.0,1e-07,1.5e+16,-0.0,0.5]"},
      // Too close to zero for a double: zero with its sign, as Python reads them.
      {"[1e-400,-1e-400,0e999999]", "[0.0,-0.0,0.0]"},
      {"[5e-324,1.7976931348623157e308]", "[5e-324,1.7976931348623157e+308]"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_back(text), expected) << text;
}

TEST(ReadDumpTree, TextsAreDecoded) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(["a\"b\\c\/d"])", R"(["a\"b\\c/d"])"},
      {R"(["\b\f\n\r\t\u0001\u001F"])", R"(["\b\f\n\r\t\u0001\u001f"])"},
      {R"(["\u00e9\u20AC\ud83d\ude00"])", "[\"é€😀\"]"},
      {"[\"Zürich ☕\"]", "[\"Zürich ☕\"]"},
      {R"(["\u0000"])", R"(["\u0000"])"},
      {R"({"k\n":"v"})", R"({"k\n":"v"})"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_back(text), expected) << text;
}

struct BadCase {
  std::string text;
  Reason reason;
  std::size_t offset;
  std::size_t line;
  std::size_t column;
};

TEST(ReadDumpTree, TextThatIsNotJsonNamesWhereItStops) {
  const std::vector<BadCase> cases = {
      {"", Reason::ends_early, 0, 1, 1},
      {"{\"a\":", Reason::ends_early, 5, 1, 6},
      {"[\"cut off", Reason::ends_early, 9, 1, 10},
      {"[\"a\\u12", Reason::ends_early, 7, 1, 8},
      {"sh: not found", Reason::not_json, 0, 1, 1},
      {"{\n  \"a\":1,\n  \"b\":tru\n}", Reason::not_json, 20, 3, 10},
      {"{\"a\":1}\nroot@router:~# ", Reason::not_json, 8, 2, 1},
      {"{\"a\":1,}", Reason::not_json, 7, 1, 8},
      {"[1,]", Reason::not_json, 3, 1, 4},
      {"[01]", Reason::not_json, 2, 1, 3},
      {"[1.]", Reason::not_json, 3, 1, 4},
      {"[1e+]", Reason::not_json, 4, 1, 5},
      {"[+1]", Reason::not_json, 1, 1, 2},
      {"[NaN]", Reason::not_json, 1, 1, 2},
      {"[\"\xff\"]", Reason::not_json, 2, 1, 3},
      {"[\"\xed\xa0\x80\"]", Reason::not_json, 2, 1, 3},
      {"[\"a\tb\"]", Reason::not_json, 3, 1, 4},
      {std::string("[1]\0", 4), Reason::not_json, 3, 1, 4},
      {"[\"\\ud800\"]", Reason::not_json, 8, 1, 9},
      {"[\"\\udc00\"]", Reason::not_json, 2, 1, 3},
      {"[\"\\x\"]", Reason::not_json, 3, 1, 4},
      {"{\"a\" 1}", Reason::not_json, 5, 1, 6},
      {"{1:2}", Reason::not_json, 1, 1, 2},
      {"[1e400]", Reason::number_too_large, 1, 1, 2},
      {"[-1234567890123456789012345678901234567890e300]", Reason::number_too_large, 1, 1, 2},
  };
  for (const BadCase& c : cases) {
    try {
      read_dump_tree(c.text);
      ADD_FAILURE() << "read: " << c.text;
    } catch (const JsonReadError& e) {
      EXPECT_EQ(e.reason(), c.reason) << c.text;
      EXPECT_EQ(e.offset(), c.offset) << c.text;
      EXPECT_EQ(e.line(), c.line) << c.text;
      EXPECT_EQ(e.column(), c.column) << c.text;
    }
  }
}

TEST(ReadDumpTree, NestingUpToTheLimitReadsBeyondItIsRefused) {
  for (const int levels : {1, 2, 511, 512}) {
    EXPECT_NO_THROW(read_dump_tree(nested(levels))) << levels;
    EXPECT_NO_THROW(read_dump_tree(nested(levels, "[]"), levels + 1)) << levels;
  }
  for (const int levels : {513, 600, 100000, 1000000}) {
    try {
      read_dump_tree(nested(levels));
      ADD_FAILURE() << levels;
    } catch (const JsonReadError& e) {
      EXPECT_EQ(e.reason(), Reason::too_deep) << levels;
      // The 513th opens after 256 maps ("{\"k\":") and 256 lists ("[").
      EXPECT_EQ(e.offset(), 256 * 5 + 256 * 1) << levels;
    }
  }
  // Written back to the byte: 512 levels of indent.
  const std::string text = write_json(read_dump_tree(nested(512)).root());
  EXPECT_NE(text.find(std::string(2 * 511, ' ') + "1"), std::string::npos);
}

}  // namespace
}  // namespace cpe
