#include "sheets/child_environment.h"

#include <unistd.h>

#include <array>
#include <string_view>

namespace cpe {
namespace {

constexpr std::array<std::string_view, 16> kNames = {"PATH",
                                                     "HOME",
                                                     "USER",
                                                     "LOGNAME",
                                                     "LANG",
                                                     "LANGUAGE",
                                                     "TZ",
                                                     "DISPLAY",
                                                     "WAYLAND_DISPLAY",
                                                     "XAUTHORITY",
                                                     "DBUS_SESSION_BUS_ADDRESS",
                                                     "DESKTOP_SESSION",
                                                     "KDE_FULL_SESSION",
                                                     "KDE_SESSION_VERSION",
                                                     "GNOME_DESKTOP_SESSION_ID",
                                                     "BROWSER"};
constexpr std::array<std::string_view, 2> kPrefixes = {"LC_", "XDG_"};

bool wanted(std::string_view name) {
  for (const std::string_view n : kNames) {
    if (name == n) return true;
  }
  for (const std::string_view p : kPrefixes) {
    if (name.starts_with(p)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> desktop_environment(const char* const* environment) {
  std::vector<std::string> kept;
  for (const char* const* entry = environment; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    if (wanted(text.substr(0, equals))) kept.emplace_back(text);
  }
  return kept;
}

void close_descriptors_above_stderr(long max_descriptor) noexcept {
  if (close_range(3, ~0U, 0) == 0) return;
  for (long fd = 3; fd < max_descriptor; ++fd) close(static_cast<int>(fd));
}

}  // namespace cpe
