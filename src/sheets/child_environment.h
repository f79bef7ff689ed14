// What a program that this tool starts (the web browser's launcher) gets from it: only the
// environment a desktop program needs to find the operator's display, session and browser, and
// no open descriptor but standard input, output and error. Whatever else the process holds (a
// password variable, the router's SSH socket, a transcript open for writing) stays with it.
#pragma once

#include <string>
#include <vector>

namespace cpe {

// The "NAME=value" entries of `environment` (a null-terminated list like `environ`) that a
// desktop program needs: PATH, HOME, the user and locale, the display and session (DISPLAY,
// WAYLAND_DISPLAY, XAUTHORITY, DBUS_SESSION_BUS_ADDRESS, XDG_*, the desktop's own markers) and
// BROWSER. Everything else is left out.
std::vector<std::string> desktop_environment(const char* const* environment);

// Closes every descriptor above standard error. Only async-signal-safe calls: for use between
// fork and exec. `max_descriptor` is the limit to fall back on when the kernel cannot close a
// range at once (sysconf(_SC_OPEN_MAX), taken before the fork).
void close_descriptors_above_stderr(long max_descriptor) noexcept;

}  // namespace cpe
