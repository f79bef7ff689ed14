// The operator's inputs kept from one start of the window to the next, in an INI file: the
// template, the device, the router's address, user and port, the sheet's address and page. The
// password and the privileges box are never kept.
#pragma once

#include <QString>
#include <optional>

namespace cpe {

// Each value as it was last kept; nullopt for one never kept (the window's default stays).
struct RememberedInputs {
  std::optional<QString> practice;
  std::optional<QString> boxes;
  std::optional<QString> router_address;
  std::optional<QString> router_user;
  std::optional<QString> router_port;
  std::optional<QString> sheet_address;
  std::optional<QString> sheet_page;
};

// The inputs kept in `file`; all nullopt when it does not exist (the first start).
RememberedInputs load_remembered_inputs(const QString& file);

// Keeps `inputs` in `file` (the values that are set), creating its folder. The reason when it
// could not be written.
std::optional<QString> save_remembered_inputs(const QString& file, const RememberedInputs& inputs);

// The program's own file: window.ini in the user's configuration folder for cpe-configurator
// (~/.config/cpe-configurator/window.ini on Linux).
QString default_remembered_inputs_file();

}  // namespace cpe
