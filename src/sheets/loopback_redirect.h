// The local web server that receives the browser's redirect at the end of a Google consent: it
// listens on 127.0.0.1 on a port the system assigns, accepts only a GET of "/" that carries the
// consent's own `state`, and tells the operator to go back to the tool. Other programs on the
// machine can reach the port too: a connection gets 3 s to send its whole request, at most 32 are
// served at a time (a new one closes the oldest), and no request without the right state ends the
// wait, whatever it says.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace cpe {

// What came back from the consent page: an authorization code, or Google's error code (for
// example "access_denied" when the operator declined).
struct RedirectOutcome {
  std::string code;
  std::string error;
};

class LoopbackRedirectServer {
 public:
  // Binds and starts serving. Throws GoogleAuthError when no port can be had.
  explicit LoopbackRedirectServer(std::string expected_state);
  // Stops serving and waits for the server's thread.
  ~LoopbackRedirectServer();
  LoopbackRedirectServer(const LoopbackRedirectServer&) = delete;
  LoopbackRedirectServer& operator=(const LoopbackRedirectServer&) = delete;

  // "http://127.0.0.1:<port>/", the redirect_uri of the consent.
  std::string redirect_uri() const;

  // The first answer with the right state, or nothing when none came within `timeout`. Answers
  // with another state or none (an error among them) are refused (HTTP 400) and do not end the
  // wait; so are requests for another path (HTTP 404).
  std::optional<RedirectOutcome> wait(std::chrono::milliseconds timeout);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cpe
