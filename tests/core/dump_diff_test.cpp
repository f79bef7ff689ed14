#include "core/dump_diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dump_tree_reader.h"

namespace cpe {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct Case {
  std::string name;
  std::string before;
  std::string after;
  std::vector<std::string> ignore;
  std::vector<std::string> lines;
};

std::vector<std::string> lines_of(const DumpDiff& diff) {
  std::vector<std::string> lines;
  for (const DumpDiff::Entry& entry : diff.differences) lines.push_back(difference_line(entry));
  return lines;
}

DiffCounts counted(const std::vector<std::string>& lines) {
  DiffCounts counts;
  for (const std::string& line : lines) {
    if (line.starts_with("~ ")) ++counts.changed;
    if (line.starts_with("+ ")) ++counts.added;
    if (line.starts_with("- ")) ++counts.removed;
  }
  return counts;
}

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DumpTree before = read_dump_tree(c.before);
    const DumpTree after = read_dump_tree(c.after);
    const DumpDiff diff = diff_dumps(before.root(), after.root(), c.ignore);
    EXPECT_THAT(lines_of(diff), ElementsAreArray(c.lines));
    EXPECT_EQ(diff.counts, counted(c.lines));
    EXPECT_EQ(diff.counts.equal(), c.lines.empty());
  }
}

TEST(DumpDiff, ChangedAddedAndRemovedValues) {
  expect_cases({
      {"equal",
       R"({"a":1,"b":[1,{"c":null}],"d":"x"})",
       R"({"a":1,"b":[1,{"c":null}],"d":"x"})",
       {},
       {}},
      {"the members' order does not count", R"({"a":1,"b":2})", R"({"b":2,"a":1})", {}, {}},
      {"a number", R"({"a":1})", R"({"a":2})", {}, {"~ /a: 1 -> 2"}},
      {"a text", R"({"a":"x"})", R"({"a":"y"})", {}, {R"(~ /a: "x" -> "y")"}},
      {"true and false", R"({"a":true})", R"({"a":false})", {}, {"~ /a: true -> false"}},
      {"an added member, whole",
       R"({"a":1})",
       R"({"a":1,"b":{"c":true,"d":[]}})",
       {},
       {R"(+ /b: {"c":true,"d":[]})"}},
      {"a removed member, whole", R"({"a":1,"b":[1,2]})", R"({"a":1})", {}, {"- /b: [1,2]"}},
      {"a map becomes a text", R"({"a":{"x":1}})", R"({"a":"x"})", {}, {R"(~ /a: {"x":1} -> "x")"}},
      {"a whole number becomes a fraction", R"({"a":1})", R"({"a":1.0})", {}, {"~ /a: 1 -> 1.0"}},
      {"null becomes 0", R"({"a":null})", R"({"a":0})", {}, {"~ /a: null -> 0"}},
      {"minus zero is another text", R"({"a":-0.0})", R"({"a":0.0})", {}, {"~ /a: -0.0 -> 0.0"}},
      {"a whole number of any size",
       R"({"a":123456789012345678901234567890})",
       R"({"a":123456789012345678901234567891})",
       {},
       {"~ /a: 123456789012345678901234567890 -> 123456789012345678901234567891"}},
      {"an empty map becomes an empty list", R"({"a":{}})", R"({"a":[]})", {}, {"~ /a: {} -> []"}},
      {"deep in maps",
       R"({"a":{"b":{"c":{"d":1,"e":2}}}})",
       R"({"a":{"b":{"c":{"d":1,"e":3}}}})",
       {},
       {"~ /a/b/c/e: 2 -> 3"}},
  });
}

TEST(DumpDiff, DocumentOrder) {
  expect_cases({
      {"a removed member where it stood, an added one where it stands",
       R"({"x":1,"r":2,"y":3})",
       R"({"x":9,"n":0,"y":4})",
       {},
       {"~ /x: 1 -> 9", "- /r: 2", "+ /n: 0", "~ /y: 3 -> 4"}},
      {"the later dump's order",
       R"({"a":1,"b":2,"c":3})",
       R"({"c":4,"b":5,"a":6})",
       {},
       {"~ /c: 3 -> 4", "~ /b: 2 -> 5", "~ /a: 1 -> 6"}},
      {"removed members at the end",
       R"({"a":1,"b":2,"c":3})",
       R"({"a":1})",
       {},
       {"- /b: 2", "- /c: 3"}},
      {"added members at the end",
       R"({"a":1})",
       R"({"a":1,"b":2,"c":3})",
       {},
       {"+ /b: 2", "+ /c: 3"}},
      {"everything new", R"({"a":1})", R"({"b":2})", {}, {"- /a: 1", "+ /b: 2"}},
  });
}

TEST(DumpDiff, ListsPositionByPosition) {
  expect_cases({
      {"a shorter list", R"({"l":[1,2,3]})", R"({"l":[1,5]})", {}, {"~ /l/1: 2 -> 5", "- /l/2: 3"}},
      {"a longer list",
       R"({"l":[1]})",
       R"({"l":[1,{"a":null},"z"]})",
       {},
       {R"(+ /l/1: {"a":null})", R"(+ /l/2: "z")"}},
      {"an element put in front shifts the others",
       R"({"l":[1,2]})",
       R"({"l":[0,1,2]})",
       {},
       {"~ /l/0: 1 -> 0", "~ /l/1: 2 -> 1", "+ /l/2: 2"}},
      {"nested lists",
       R"({"l":[[1,[2]],[3]]})",
       R"({"l":[[1,[4]],[3,4]]})",
       {},
       {"~ /l/0/1/0: 2 -> 4", "+ /l/1/1: 4"}},
      {"maps in lists",
       R"({"h":[{"ip":"a","t":1},{"ip":"b"}]})",
       R"({"h":[{"ip":"a","t":2},{"ip":"c","new":true}]})",
       {},
       {"~ /h/0/t: 1 -> 2", R"(~ /h/1/ip: "b" -> "c")", "+ /h/1/new: true"}},
      {"ten and more positions",
       R"({"l":[0,1,2,3,4,5,6,7,8,9,10,11]})",
       R"({"l":[0,1,2,3,4,5,6,7,8,9,10,12]})",
       {},
       {"~ /l/11: 11 -> 12"}},
  });
}

TEST(DumpDiff, PointerEscapes) {
  expect_cases({
      {"slash and tilde",
       R"({"a/b":{"m~n":1}})",
       R"({"a/b":{"m~n":2}})",
       {},
       {"~ /a~1b/m~0n: 1 -> 2"}},
      {"an escape written out", R"({"~1":1})", R"({"~1":2})", {}, {"~ /~01: 1 -> 2"}},
      {"the empty key", R"({"":1})", R"({"":2})", {}, {"~ /: 1 -> 2"}},
      {"a control character in a key stays on the line",
       R"({"a\nb":1})",
       R"({"a\nb":2})",
       {},
       {R"(~ /a\x0ab: 1 -> 2)"}},
      {"non-ASCII keys as themselves",
       R"({"Gäste":1})",
       R"({"Gäste":2})",
       {},
       {"~ /Gäste: 1 -> 2"}},
      {"values in the compact form, escaped",
       R"({"s":"a\"b\n\u0001"})",
       R"({"s":{"k":[1,"é"]}})",
       {},
       {R"(~ /s: "a\"b\n\u0001" -> {"k":[1,"é"]})"}},
  });
}

TEST(DumpDiff, IgnorePatterns) {
  const std::string before = R"({"Device":{"UpTime":1,"Name":"a","Hosts":[{"Lease":5,"IP":"x"},
      {"Lease":6,"IP":"y"}],"a/b":1,"*":1},"Other":{"UpTime":7}})";
  const std::string after = R"({"Device":{"UpTime":2,"Name":"b","Hosts":[{"Lease":9,"IP":"x"},
      {"Lease":8,"IP":"z"},{"Lease":1,"IP":"w"}],"a/b":2,"*":2},"Other":{"UpTime":8}})";
  expect_cases({
      {"none",
       before,
       after,
       {},
       {"~ /Device/UpTime: 1 -> 2", R"(~ /Device/Name: "a" -> "b")",
        "~ /Device/Hosts/0/Lease: 5 -> 9", "~ /Device/Hosts/1/Lease: 6 -> 8",
        R"(~ /Device/Hosts/1/IP: "y" -> "z")", R"(+ /Device/Hosts/2: {"Lease":1,"IP":"w"})",
        "~ /Device/a~1b: 1 -> 2", "~ /Device/*: 1 -> 2", "~ /Other/UpTime: 7 -> 8"}},
      {"one member, and only it",
       before,
       after,
       {"/Device/UpTime", "/Device/Hosts", "/Other"},
       {R"(~ /Device/Name: "a" -> "b")", "~ /Device/a~1b: 1 -> 2", "~ /Device/*: 1 -> 2"}},
      {"a wildcard for a key",
       before,
       after,
       {"/*/UpTime"},
       {R"(~ /Device/Name: "a" -> "b")", "~ /Device/Hosts/0/Lease: 5 -> 9",
        "~ /Device/Hosts/1/Lease: 6 -> 8", R"(~ /Device/Hosts/1/IP: "y" -> "z")",
        R"(+ /Device/Hosts/2: {"Lease":1,"IP":"w"})", "~ /Device/a~1b: 1 -> 2",
        "~ /Device/*: 1 -> 2"}},
      {"a wildcard for a list position, an added element too",
       before,
       after,
       {"/Device/Hosts/*/Lease", "/Device/Hosts/2", "/Device/a~1b", "/Device/~0x"},
       {"~ /Device/UpTime: 1 -> 2", R"(~ /Device/Name: "a" -> "b")",
        R"(~ /Device/Hosts/1/IP: "y" -> "z")", "~ /Device/*: 1 -> 2", "~ /Other/UpTime: 7 -> 8"}},
      {"a wildcard for everything at one depth", before, after, {"/*/*"}, {}},
      {"a pattern below a value that changed kind does not hide it",
       R"({"a":1})",
       R"({"a":{"b":1}})",
       {"/a/b"},
       {R"(~ /a: 1 -> {"b":1})"}},
      {"added and removed members",
       R"({"a":{"Stats":1,"x":1},"b":{"y":1}})",
       R"({"a":{"x":1},"b":{"Stats":2,"y":1}})",
       {"/*/Stats"},
       {}},
      {"a pattern longer than the dump is deep",
       R"({"a":1})",
       R"({"a":2})",
       {"/a/b/c"},
       {"~ /a: 1 -> 2"}},
      {"the empty key", R"({"":1,"b":1})", R"({"":2,"b":2})", {"/"}, {"~ /b: 1 -> 2"}},
  });
}

TEST(DumpDiff, PatternsThatAreNoPointers) {
  for (const std::string bad : {"", "Device/UpTime", "/a~", "/a~2b", "/~", "/\xff"}) {
    SCOPED_TRACE(bad);
    const std::vector<std::string> patterns{"/ok", bad};
    EXPECT_THROW(DiffIgnore{patterns}, DiffPatternError);
  }
  try {
    const std::vector<std::string> patterns{"/a~2"};
    DiffIgnore ignore(patterns);
    FAIL() << "a pattern with ~2 was read";
  } catch (const DiffPatternError& e) {
    EXPECT_STREQ(e.what(),
                 "the pointer \"/a~2\" holds a \"~\" not followed by 0 or 1 (\"~0\" stands for "
                 "\"~\", \"~1\" for \"/\")");
  }
  const std::vector<std::string> good{"/", "/*", "/a~0~1b/*/c", "//"};
  const DiffIgnore ignore(good);
  ASSERT_EQ(ignore.patterns().size(), 4u);
  EXPECT_EQ(ignore.patterns()[2][0].text, "a~/b");
  EXPECT_TRUE(ignore.patterns()[2][1].any);
  EXPECT_FALSE(ignore.patterns()[2][2].any);
  EXPECT_EQ(ignore.patterns()[3].size(), 2u);
}

TEST(DumpDiff, ValuesAreCutAt200Characters) {
  const std::string x198(198, 'x');
  const std::string x199(199, 'x');
  std::string u300;
  for (int i = 0; i < 300; ++i) u300 += "ü";
  std::string u199;
  for (int i = 0; i < 199; ++i) u199 += "ü";
  std::string list = "[";
  std::string shown = "[";
  for (int i = 0; i < 1000; ++i) list += (i ? "," : "") + std::to_string(i);
  list += "]";
  shown += list.substr(1, 199) + "...";
  expect_cases({
      {"200 characters with the quotes: whole",
       R"({"a":1})",
       R"({"a":")" + x198 + "\"}",
       {},
       {"~ /a: 1 -> \"" + x198 + "\""}},
      {"201: cut", R"({"a":1})", R"({"a":")" + x199 + "\"}", {}, {"~ /a: 1 -> \"" + x199 + "..."}},
      {"characters, not bytes",
       R"({"a":")" + u300 + "\"}",
       R"({"a":1})",
       {},
       {"~ /a: \"" + u199 + "... -> 1"}},
      {"a large value", R"({})", R"({"l":)" + list + "}", {}, {"+ /l: " + shown}},
  });
}

TEST(DumpDiff, WideMapsAreMatchedByKey) {
  // Five thousand members, reversed, one removed and one added: matched through the key index.
  std::string before = "{";
  std::string after = "{";
  for (int i = 0; i < 5000; ++i) {
    before += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":" + std::to_string(i);
  }
  for (int i = 4999; i >= 0; --i) {
    if (i == 2500) continue;
    const int value = i == 17 ? -1 : i;
    after += std::string(i == 4999 ? "" : ",") + "\"k" + std::to_string(i) +
             "\":" + std::to_string(value);
  }
  before += "}";
  after += ",\"new\":1}";
  expect_cases({{"wide", before, after, {}, {"~ /k17: 17 -> -1", "- /k2500: 2500", "+ /new: 1"}}});
}

TEST(DumpDiff, DeepNestingWalksWithoutTheCallStack) {
  // As deep as a dump reads.
  std::string before;
  std::string after;
  const int depth = static_cast<int>(kMaxDumpDepth) - 1;
  for (int i = 0; i < depth; ++i) {
    before += "{\"a\":";
    after += "{\"a\":";
  }
  before += "[1]";
  after += "[2]";
  for (int i = 0; i < depth; ++i) {
    before += "}";
    after += "}";
  }
  const DumpTree a = read_dump_tree(before);
  const DumpTree b = read_dump_tree(after);
  const DumpDiff diff = diff_dumps(a.root(), b.root(), DiffIgnore{});
  ASSERT_EQ(diff.differences.size(), 1u);
  std::string path;
  for (int i = 0; i < depth; ++i) path += "/a";
  EXPECT_EQ(diff.differences[0].path, path + "/0");
}

TEST(DumpDiff, WalkReportsAsItGoesAndCounts) {
  const DumpTree a = read_dump_tree(R"({"a":1,"b":2,"c":[1,2]})");
  const DumpTree b = read_dump_tree(R"({"a":2,"d":1,"c":[1]})");
  std::vector<std::string> seen;
  const DiffCounts counts =
      walk_dump_differences(a.root(), b.root(), DiffIgnore{}, [&seen](const DumpDifference& d) {
        seen.push_back(std::string(diff_op_name(d.op)) + " " + std::string(d.path));
      });
  EXPECT_THAT(seen, ElementsAre("changed /a", "removed /b", "added /d", "removed /c/1"));
  EXPECT_EQ(diff_counts_text(counts), "1 changed, 1 added, 2 removed");
  EXPECT_EQ(diff_counts_text(DiffCounts{}), "0 changed, 0 added, 0 removed");
  // Without a callback, only the counts.
  EXPECT_EQ(walk_dump_differences(a.root(), b.root(), DiffIgnore{}, {}), counts);
}

TEST(DumpDiff, PointerSegments) {
  EXPECT_EQ(pointer_segment("a/b~c"), "a~1b~0c");
  EXPECT_EQ(pointer_segment("~/"), "~0~1");
  EXPECT_EQ(pointer_segment("plain"), "plain");
  EXPECT_EQ(pointer_segment(""), "");
}

}  // namespace
}  // namespace cpe
