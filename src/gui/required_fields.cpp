#include "gui/required_fields.h"

namespace cpe {

std::vector<std::string> required_field_messages(const RunInputs& inputs) {
  std::vector<std::string> messages;
  if (inputs.router_address.empty()) {
    messages.emplace_back("REQUIRED FIELD: Router Address must be added!");
  }
  if (inputs.router_port.empty()) messages.emplace_back("REQUIRED FIELD: Port must be set");
  if (inputs.router_user.empty()) {
    messages.emplace_back("REQUIRED FIELD: Roter username must be set");
  }
  for (std::string& message : required_sheet_field_messages(inputs)) {
    messages.push_back(std::move(message));
  }
  return messages;
}

std::vector<std::string> required_sheet_field_messages(const RunInputs& inputs) {
  std::vector<std::string> messages;
  if (inputs.sheet_address.empty()) {
    messages.emplace_back("REQUIRED FIELD: Please provide the URL for a google sheet");
  }
  if (inputs.sheet_page.empty()) {
    messages.emplace_back(
        "REQUIRED FIELD: Specify what page (lower left corner in the google sheet) you wish to "
        "work with.");
  }
  return messages;
}

}  // namespace cpe
