#include "gui/connect_error_text.h"

#include <utility>

namespace cpe {

std::string with_router_named(const std::string& text, const std::string& address,
                              const std::string& port) {
  return text + " (router " + address + ", port " + port + ")";
}

ConnectFn naming_the_router(ConnectFn connect) {
  return [inner = std::move(connect)](const std::string& address, const std::string& port,
                                      const std::string& user, const std::string& password) {
    try {
      return inner(address, port, user, password);
    } catch (const LoginRefused&) {
      throw;  // its text names the user, and the window marks the fields
    } catch (const ConnectError& e) {
      switch (e.failure()) {
        case ConnectFailure::nothing_listening:
        case ConnectFailure::not_ssh:
        case ConnectFailure::no_answer:
          throw;
        case ConnectFailure::login_refused:
        case ConnectFailure::host_key_refused:
        case ConnectFailure::other:
          break;
      }
      throw ConnectError(e.failure(), with_router_named(e.what(), address, port));
    }
  };
}

}  // namespace cpe
