// The check of the window's required fields before a run may start.
#pragma once

#include <string>
#include <vector>

#include "run/configuration_run.h"

namespace cpe {

// One "REQUIRED FIELD: " message per empty required value, in this order: router address, router
// port, router user, document id, sheet page. Only empty text counts as missing (blanks fill a
// field); the password is not required. Empty when a run may start.
std::vector<std::string> required_field_messages(const RunInputs& inputs);

// The same for the two fields a sheet check needs: the sheet address and its page.
std::vector<std::string> required_sheet_field_messages(const RunInputs& inputs);

}  // namespace cpe
