#include "core/indented_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace cpe {
namespace {

using nlohmann::ordered_json;

// Writes `value` value by value, as a report does.
void write(IndentedJson& json, const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::object:
      json.open_map();
      for (auto member = value.begin(); member != value.end(); ++member) {
        json.key(member.key());
        write(json, member.value());
      }
      json.close();
      break;
    case ordered_json::value_t::array:
      json.open_list();
      for (const ordered_json& element : value) write(json, element);
      json.close();
      break;
    case ordered_json::value_t::string:
      json.text(value.get_ref<const std::string&>());
      break;
    case ordered_json::value_t::boolean:
      json.boolean(value.get<bool>());
      break;
    case ordered_json::value_t::number_unsigned:
      json.number(value.get<std::uint64_t>());
      break;
    default:
      json.null();
  }
}

// Byte for byte what nlohmann's dump(2) with \u escapes and replacement writes for the whole
// document: the layout the check report's readers already parse.
TEST(IndentedJson, LaysOutAsAWholeDocumentIsDumped) {
  const std::vector<ordered_json> documents = {
      ordered_json::object(),
      ordered_json::array(),
      ordered_json{{"a", ordered_json::array()}, {"b", ordered_json::object()}, {"c", nullptr}},
      ordered_json{
          {"sections",
           {{{"title", "VoIP"},
             {"commands", {{{"command", "cfg voip edit"}, {"refused", nullptr}, {"n", 3u}}}}}}},
          {"other_template_clean", false}},
      ordered_json::array({1u, true, "x", ordered_json::array({ordered_json::array()})}),
      // Escapes: quotation mark, backslash, the named controls, other controls, DEL, the slash.
      ordered_json{{"k\"\\", "\b\f\n\r\t\x01\x1f\x7f/ end"}},
      // Outside ASCII: two-, three- and four-byte characters, a C1 control, U+FFFF.
      ordered_json{{"Gerät", "Büro – \u20ac \xf0\x9f\x98\x80 \xc2\x9b \xef\xbf\xbf"}},
  };
  for (const ordered_json& document : documents) {
    std::ostringstream out;
    IndentedJson json(out);
    write(json, document);
    EXPECT_EQ(out.str(), document.dump(2, ' ', true, ordered_json::error_handler_t::replace))
        << document.dump();
  }
}

TEST(IndentedJson, ATextThatIsNotUtf8IsWrittenWithReplacements) {
  for (const std::string& text : {std::string("ab\xff"), std::string("\xc3"),
                                  std::string("x\xe2\x82y"), std::string("\xed\xa0\x80")}) {
    std::string out;
    append_ascii_json_string(text, out);
    EXPECT_EQ(out, ordered_json(text).dump(-1, ' ', true, ordered_json::error_handler_t::replace));
    EXPECT_NE(out.find("\\ufffd"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace cpe
