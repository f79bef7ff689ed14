#include "core/json_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/dump_tree_reader.h"

namespace cpe {
namespace {

using nlohmann::ordered_json;

struct Case {
  ordered_json value;
  std::string expected;
};

void expect_table(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(write_json(c.value), c.expected) << c.value.dump();
}

TEST(WriteJson, StringEscapes) {
  expect_table({
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"Backup\\/Restore", R"("Backup\\/Restore")"},
      {"a/b", R"("a/b")"},
      {"line\nfeed\rreturn\ttab\bback\fform", R"("line\nfeed\rreturn\ttab\bback\fform")"},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
      {"\x01\x1f\x0b\x1b", R"("\u0001\u001f\u000b\u001b")"},
      {"del\x7f", "\"del\x7f\""},
      {"", R"("")"},
  });
}

TEST(WriteJson, NonAsciiTextIsWrittenAsItself) {
  expect_table({
      {"Gäste-WLAN", "\"Gäste-WLAN\""},
      {"café ☕ 😀", "\"café ☕ 😀\""},
      {"\u0080\u07ff\u0800\uffff\U0010ffff", "\"\u0080\u07ff\u0800\uffff\U0010ffff\""},
  });
  // Keys follow the same rules as values.
  EXPECT_EQ(write_json(ordered_json::parse(R"({"Zürich\n":"ü"})")), "{\n  \"Zürich\\n\":\"ü\"\n}");
}

TEST(WriteJson, TextThatIsNotUtf8IsRefused) {
  for (const std::string bad :
       {"\xff", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\x80"}) {
    EXPECT_THROW(write_json(ordered_json(bad)), JsonWriteError) << bad.size();
  }
}

TEST(WriteJson, Integers) {
  expect_table({
      {0, "0"},
      {-1, "-1"},
      {86400, "86400"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
  });
  // As parsed from the router's text: unsigned beyond the signed range, signed at its bottom.
  EXPECT_EQ(write_json(ordered_json::parse("[18446744073709551615,-9223372036854775808,-0,1E2]")),
            "[\n  18446744073709551615,\n  -9223372036854775808,\n  0,\n  100.0\n]");
}

TEST(WriteJson, FloatsInShortestRoundTripForm) {
  expect_table({
      {2.0, "2.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.5, "0.5"},
      {47.5, "47.5"},
      {0.1, "0.1"},
      {1.1, "1.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-273.15, "-273.15"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1e-05, "1e-05"},
      {1e-07, "1e-07"},
      {-2.5e-10, "-2.5e-10"},
      {100000.0, "100000.0"},
      {123456789.125, "123456789.125"},
      {1e15, "1000000000000000.0"},
      {999999999999999.9, "999999999999999.9"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {1e100, "1e+100"},
      {2.0 / 3.0, "0.6666666666666666"},
  });
}

TEST(WriteJson, FloatsReadBackAsTheSameValue) {
  for (double value :
       {0.1, 1.0 / 3.0, 6.02214076e23, 1e-300, 123.456e-7, 9007199254740993.0, 4.35, 2.675, 0.3}) {
    const std::string text = write_json(ordered_json(value));
    EXPECT_EQ(ordered_json::parse(text).get<double>(), value) << text;
  }
}

TEST(WriteJson, NonFiniteNumbersAreRefused) {
  EXPECT_THROW(write_json(ordered_json(std::numeric_limits<double>::infinity())), JsonWriteError);
  EXPECT_THROW(write_json(ordered_json(std::numeric_limits<double>::quiet_NaN())), JsonWriteError);
}

TEST(WriteJson, Literals) { expect_table({{true, "true"}, {false, "false"}, {nullptr, "null"}}); }

TEST(WriteJson, LayoutOfNestedContainers) {
  const ordered_json value = ordered_json::parse(R"({
    "b": 1, "a": [1, [], {}, [2, [3]], {"x": null}], "empty": {}, "list": [], "z": "last"})");
  EXPECT_EQ(write_json(value),
            "{\n"
            "  \"b\":1,\n"
            "  \"a\":[\n"
            "    1,\n"
            "    [],\n"
            "    {},\n"
            "    [\n"
            "      2,\n"
            "      [\n"
            "        3\n"
            "      ]\n"
            "    ],\n"
            "    {\n"
            "      \"x\":null\n"
            "    }\n"
            "  ],\n"
            "  \"empty\":{},\n"
            "  \"list\":[],\n"
            "  \"z\":\"last\"\n"
            "}");
}

TEST(WriteJson, EmptyContainersAtTheTop) {
  expect_table({{ordered_json::object(), "{}"}, {ordered_json::array(), "[]"}});
}

TEST(WriteJson, LineEndIsAParameterAndNoneFollowsTheLastLine) {
  const ordered_json value = ordered_json::parse(R"({"a":[1,{}],"b":"x\ny"})");
  EXPECT_EQ(write_json(value, "\r\n"),
            "{\r\n  \"a\":[\r\n    1,\r\n    {}\r\n  ],\r\n  \"b\":\"x\\ny\"\r\n}");
  EXPECT_EQ(write_json(value).back(), '}');
#ifdef _WIN32
  EXPECT_EQ(kPlatformLineEnd, "\r\n");
#else
  EXPECT_EQ(kPlatformLineEnd, "\n");
#endif
}

TEST(WriteJson, MemberOrderIsKept) {
  ordered_json value = ordered_json::parse(R"({"zeta":1,"alpha":2,"mid":3})");
  value["added"] = true;
  EXPECT_EQ(write_json(value),
            "{\n  \"zeta\":1,\n  \"alpha\":2,\n  \"mid\":3,\n  \"added\":true\n}");
}

// The text handed over in pieces is the whole text, and its size is known without it.
TEST(WriteJson, InPiecesAndItsSizeWithoutTheText) {
  std::string wide = "{\"list\":[";
  for (int i = 0; i < 400000; ++i) wide += (i ? ",\"t\\\"" : "\"t\\\"") + std::to_string(i) + "\"";
  wide += "],\"deep\":" + std::string(300, '[') + "0.5" + std::string(300, ']') + "}";
  // Escaped keys and texts (controls written as \u00xx), numbers in both forms, empty maps.
  const std::string mixed =
      R"({"k\u0001\"":[1e-7,1.5e16,-0.0,100000.0,"\u0000\t\\/",{},[]],"Gerät":"\u00e4 x",)"
      R"("n":[null,true,false,123456789012345678901234567890]})";
  for (const std::string& text : {std::string("{}"), std::string("[1,{\"a\":[]}]"), mixed, wide}) {
    const DumpTree tree = read_dump_tree(text);
    for (const std::string_view line_end : {"\n", "\r\n"}) {
      const std::string whole = write_json(tree.root(), line_end);
      std::string joined;
      std::size_t largest = 0;
      write_json(tree.root(), line_end, [&](std::string_view piece) {
        joined += piece;
        largest = std::max(largest, piece.size());
        return true;
      });
      EXPECT_EQ(joined, whole);
      EXPECT_LT(largest, (std::size_t{1} << 20) + 4096) << "never held whole";
      EXPECT_EQ(written_json_size(tree.root(), line_end, whole.size()), whole.size());
      // Past the limit counting stops early, above it.
      if (whole.size() > (std::size_t{3} << 20)) {
        const std::size_t counted = written_json_size(tree.root(), line_end, std::size_t{1} << 20);
        EXPECT_GT(counted, std::size_t{1} << 20);
        EXPECT_LT(counted, std::size_t{3} << 20);
      }
    }
  }
}

// The compact form is the saved form without line ends and indent, whole or cut, and in pieces.
TEST(WriteJson, CompactForm) {
  struct Compact {
    std::string text;
    std::string expected;
  };
  const std::vector<Compact> cases = {
      {R"({ "a" : [1, 2.50, {"b": null}], "c": {}, "d": [], "e": "x\u0001\"y" })",
       R"({"a":[1,2.5,{"b":null}],"c":{},"d":[],"e":"x\u0001\"y"})"},
      {"[ ]", "[]"},
      {"1e300", "1e+300"},
      {R"("Gäste")", R"("Gäste")"},
      {R"({"k\n":true})", R"({"k\n":true})"},
  };
  for (const Compact& c : cases) {
    const DumpTree tree = read_dump_tree(c.text);
    EXPECT_EQ(write_compact_json(tree.root()), c.expected) << c.text;
    EXPECT_EQ(write_compact_json_cut(tree.root(), 200), c.expected) << c.text;
    std::string joined;
    write_compact_json(tree.root(), [&joined](std::string_view piece) {
      joined += piece;
      return true;
    });
    EXPECT_EQ(joined, c.expected);
  }
}

TEST(WriteJson, CompactFormCutAfterItsFirstCharacters) {
  struct Cut {
    std::string text;
    std::size_t max_chars;
    std::string expected;
  };
  const std::string long_text = "\"" + std::string(5000000, 'a') + "\"";
  const std::string long_key = "{\"" + std::string(5000000, 'k') + "\":1}";
  const std::vector<Cut> cases = {
      {"[1,2,3]", 7, "[1,2,3]"},       {"[1,2,3]", 6, "[1,2,3..."},
      {"[1,2,3]", 1, "[..."},          {R"({"a":"üüü"})", 8, R"({"a":"üü...)"},
      {R"("\n\n\n")", 3, R"("\n...)"}, {long_text, 4, "\"aaa..."},
      {long_key, 4, "{\"kk..."},
  };
  for (const Cut& c : cases) {
    const DumpTree tree = read_dump_tree(c.text);
    EXPECT_EQ(write_compact_json_cut(tree.root(), c.max_chars), c.expected) << c.text.substr(0, 40);
  }
}

TEST(WriteJson, JsonString) {
  EXPECT_EQ(json_string("a\"b\\c\n\x01/ü"), R"("a\"b\\c\n\u0001/ü")");
  EXPECT_EQ(json_string(""), R"("")");
  EXPECT_THROW(json_string("\xff"), JsonWriteError);
}

}  // namespace
}  // namespace cpe
