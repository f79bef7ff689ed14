// The router models the emulator can stand in for, as `zyxel-emulator --model` names them.
#pragma once

#include <optional>
#include <string_view>

namespace cpe {

enum class RouterModel { ax7501, ex5601_t0, wx5600 };

// "AX7501", "EX5601-T0" or "WX5600"; also the operator's device names ("Zyxel AX 7501", ...),
// read the way the run shortens them (without "Zyxel" and blanks). Empty for anything else.
std::optional<RouterModel> parse_router_model(std::string_view name);

// The short name: "AX7501", "EX5601-T0", "WX5600".
std::string_view router_model_name(RouterModel model);

}  // namespace cpe
