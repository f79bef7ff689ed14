#include "core/json_object.h"

#include <string>

namespace cpe {

nlohmann::ordered_json parse_json_object(std::string_view text, JsonErrorDetail detail) {
  nlohmann::ordered_json doc;
  try {
    doc = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::parse_error& e) {
    throw JsonObjectError(detail == JsonErrorDetail::position
                              ? "not valid JSON (at byte " + std::to_string(e.byte) + ")"
                              : std::string("not valid JSON: ") + e.what());
  } catch (const nlohmann::ordered_json::out_of_range& e) {
    // A number beyond what a double holds (1e400) is text the parser cannot take either.
    throw JsonObjectError(detail == JsonErrorDetail::position
                              ? std::string("not valid JSON (a number too large to read)")
                              : std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) throw JsonObjectError("not a JSON object");
  return doc;
}

}  // namespace cpe
