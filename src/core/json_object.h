// The opening every JSON file the tool reads shares: the text parsed as one JSON object, with an
// error a technician can act on. Whether a parse error quotes the text it stopped at is the
// caller's choice: files that hold secrets (the Google sign-in's) must not have them shown.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace cpe {

enum class JsonErrorDetail {
  position,        // "not valid JSON (at byte N)"
  parser_message,  // "not valid JSON: " and the parser's message, which quotes the text
};

class JsonObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `text` as one JSON object, members in the file's order. Throws JsonObjectError for text that is
// not JSON (described as `detail` says; a number too large for a double included) and for JSON that
// is not an object ("not a JSON object").
nlohmann::ordered_json parse_json_object(std::string_view text, JsonErrorDetail detail);

}  // namespace cpe
