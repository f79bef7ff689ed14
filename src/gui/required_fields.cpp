#include "gui/required_fields.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "run/preflight.h"

namespace cpe {
namespace {

std::vector<FieldProblem> missing_fields(const RunInputs& inputs) {
  std::vector<FieldProblem> problems;
  const auto add = [&problems](InputField field, std::string message) {
    problems.push_back({field, std::move(message)});
  };
  if (inputs.router_address.empty()) {
    add(InputField::router_address, "REQUIRED FIELD: Router Address must be added!");
  }
  if (inputs.router_port.empty()) add(InputField::router_port, "REQUIRED FIELD: Port must be set");
  if (inputs.router_user.empty()) {
    add(InputField::router_user, "REQUIRED FIELD: Roter username must be set");
  }
  if (inputs.sheet_address.empty()) {
    add(InputField::sheet_address, "REQUIRED FIELD: Please provide the URL for a google sheet");
  }
  if (inputs.sheet_page.empty()) {
    add(InputField::sheet_page,
        "REQUIRED FIELD: Specify what page (lower left corner in the google sheet) you wish to "
        "work with.");
  }
  return problems;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Blanks fill a field, but an address or port of blanks, or with blanks around it, would only
// fail once the run connects (or be taken for another one): "CHECK FIELD: Router Address holds
// only blanks".
std::optional<std::string> blanks_problem(const std::string& value, const std::string& field) {
  if (value.empty()) return std::nullopt;
  if (std::all_of(value.begin(), value.end(), is_blank)) {
    return "CHECK FIELD: " + field + " holds only blanks";
  }
  if (is_blank(value.front()) || is_blank(value.back())) {
    return "CHECK FIELD: " + field + " has blanks before or after it";
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> required_field_messages(const RunInputs& inputs) {
  std::vector<std::string> messages;
  for (FieldProblem& problem : missing_fields(inputs)) {
    messages.push_back(std::move(problem.message));
  }
  return messages;
}

std::vector<FieldProblem> input_problems(const RunInputs& inputs,
                                         const std::string& sheet_address_text) {
  std::vector<FieldProblem> problems = missing_fields(inputs);
  // The filled values that would fail only once the router is connected.
  if (std::optional<std::string> blanks = blanks_problem(inputs.router_address, "Router Address")) {
    problems.push_back({InputField::router_address, std::move(*blanks)});
  }
  if (std::optional<std::string> blanks = blanks_problem(inputs.router_port, "Router Port")) {
    problems.push_back({InputField::router_port, std::move(*blanks)});
  } else if (!inputs.router_port.empty()) {
    if (const std::optional<std::string> reason = port_problem(inputs.router_port)) {
      problems.push_back({InputField::router_port, "CHECK FIELD: Router Port: " + *reason});
    }
  }
  if (!inputs.sheet_address.empty()) {
    if (const std::optional<std::string> reason = sheet_source_problem(sheet_address_text)) {
      problems.push_back({InputField::sheet_address, "CHECK FIELD: Sheet Address: " + *reason});
    }
  }
  return problems;
}

}  // namespace cpe
