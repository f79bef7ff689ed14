// The check of the window's inputs before a run may start: the required fields, and what can be
// known of the port and the sheet without connecting to the router.
#pragma once

#include <string>
#include <vector>

#include "run/configuration_run.h"

namespace cpe {

// One "REQUIRED FIELD: " message per empty required value, in this order: router address, router
// port, router user, document id, sheet page. Only empty text counts as missing (blanks fill a
// field); the password is not required. Empty when a run may start.
std::vector<std::string> required_field_messages(const RunInputs& inputs);

// The fields a problem can be in.
enum class InputField { router_address, router_port, router_user, sheet_address, sheet_page };

struct FieldProblem {
  InputField field;
  std::string message;
};

// Every problem of a press, in the order shown: the required-field messages above, then for a
// router address or port of blanks only "CHECK FIELD: Router Address holds only blanks" (or
// "Router Port"), for one with blanks before or after it "CHECK FIELD: Router Address has blanks
// before or after it", then for a filled port without blanks around it that is not a number from
// 1 to 65535 "CHECK FIELD: Router Port: " and the reason,
// then for a filled sheet address (`sheet_address_text`, as typed) that names a sheet file that
// cannot be read, or a web address without a document id, "CHECK FIELD: Sheet Address: " and the
// reason. Empty when a run may start.
std::vector<FieldProblem> input_problems(const RunInputs& inputs,
                                         const std::string& sheet_address_text);

}  // namespace cpe
