#include "emulator/router_model.h"

#include <string>

namespace cpe {

std::optional<RouterModel> parse_router_model(std::string_view name) {
  std::string shortened;
  for (const char c : name) {
    if (c != ' ') shortened += c;
  }
  if (shortened.starts_with("Zyxel")) shortened.erase(0, 5);
  if (shortened == "AX7501") return RouterModel::ax7501;
  if (shortened == "EX5601-T0") return RouterModel::ex5601_t0;
  if (shortened == "WX5600") return RouterModel::wx5600;
  return std::nullopt;
}

std::string_view router_model_name(RouterModel model) {
  switch (model) {
    case RouterModel::ax7501:
      return "AX7501";
    case RouterModel::ex5601_t0:
      return "EX5601-T0";
    case RouterModel::wx5600:
      return "WX5600";
  }
  return "";
}

}  // namespace cpe
