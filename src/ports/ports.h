// The only ways a configuration run touches the world: the router (Device, opened by a
// ConnectFn), the operator (Operator), the customer configuration sheet (Sheet) and time
// (Pacer). Adapters implement them; tests use recording fakes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/connect_failure.h"
#include "core/grid_rows.h"

namespace cpe {

struct DeviceProfile;

// The device could not be reached or refused the login. what() is the text for the operator
// (connect_failure_text), failure() what kind of failure it was.
class ConnectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  ConnectError(ConnectFailure failure, const std::string& text)
      : std::runtime_error(text), failure_(failure) {}
  ConnectFailure failure() const { return failure_; }

 private:
  ConnectFailure failure_ = ConnectFailure::other;
};

// What the operator reads when the router refuses the login: "the router refused the login of
// user USER (wrong user or password)." Every front end's connect texts take it from here.
inline std::string login_refused_text(const std::string& user) {
  return "the router refused the login of user " + user + " (wrong user or password).";
}

// The router refused the user and password. Trying again with the same ones would only count
// another failed login against the account (a router may lock it).
class LoginRefused : public ConnectError {
 public:
  explicit LoginRefused(const std::string& user)
      : ConnectError(ConnectFailure::login_refused, login_refused_text(user)) {}
};

// The router presented another host key than the one the run must meet (a pin, or the key an
// earlier attempt of the same job met); the connection was closed before the password went out.
// Trying again would meet the same key: the technician has to find out why it changed.
class HostKeyRefused : public ConnectError {
 public:
  explicit HostKeyRefused(const std::string& text)
      : ConnectError(ConnectFailure::host_key_refused, text) {}
};

// An exec request failed: connection dropped, answer time-out, answer not UTF-8. Ends the run.
class DeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The connection to the router went away during a request (as opposed to an answer that did
// not come in time or could not be read): a batch may try the whole run again.
class ConnectionLost : public DeviceError {
 public:
  using DeviceError::DeviceError;
};

// No answer came within the answer time-out. The connection may still serve other requests.
class AnswerTimeout : public DeviceError {
 public:
  using DeviceError::DeviceError;
};

// The router printed more for one command than the client takes; the request was abandoned.
class AnswerTooLarge : public DeviceError {
 public:
  using DeviceError::DeviceError;
};

// The sheet service answered with an HTTP error. what() names the status and Google's message.
class SheetHttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The operator asked the run to stop; thrown at the run's next pause or command.
class RunCancelled : public std::runtime_error {
 public:
  RunCancelled() : std::runtime_error("the run was stopped by the operator") {}
  explicit RunCancelled(const std::string& why) : std::runtime_error(why) {}
};

// One SSH connection to the router. Every call is one exec request on its own channel.
class Device {
 public:
  virtual ~Device() = default;
  // Sends `command` and returns its standard output, read to the end and checked to be UTF-8.
  // Throws DeviceError.
  virtual std::string exec(const std::string& command) = 0;
  // Sends `command` and returns without reading its answer. Throws DeviceError.
  virtual void exec_detached(const std::string& command) = 0;
  // "SHA256:..." of the host key the device presented; empty when there is none (in-process).
  virtual std::string host_key_fingerprint() const = 0;
  // Closes the connection; later calls fail with DeviceError.
  virtual void close() = 0;
};

// Opens the device connection. Throws ConnectError. The port is the text the operator typed.
using ConnectFn =
    std::function<std::unique_ptr<Device>(const std::string& address, const std::string& port,
                                          const std::string& user, const std::string& password)>;

// A router of the model `model` (a row of kDeviceProfiles) built into this process, as it leaves
// the factory: the sheet check runs the whole configuration against it before the real router is
// cleared.
using RouterModelFn = std::function<std::unique_ptr<Device>(const DeviceProfile& model)>;

enum class Pane { log, message };

// The window or the terminal. Calls come from the run's thread and complete (the line shown,
// the box read, the dialog answered) before they return.
class Operator {
 public:
  virtual ~Operator() = default;
  // Appends `text` and a line break to the pane.
  virtual void insert_message(Pane pane, const std::string& text) = 0;
  // The privileges check box as it is now.
  virtual bool is_checked_usergroup() = 0;
  // The path chosen in the save dialog; empty when the operator cancelled.
  virtual std::string get_save_path() = 0;
  // The dump could not be written to the path given (`reason` says why, for the operator): the
  // next path to try, or empty to give up. The window asks again; by default nobody is asked.
  virtual std::string save_path_after_failure(const std::string& reason) {
    (void)reason;
    return {};
  }
  // Section `step` of `steps` (1-based) is being configured.
  virtual void progress(int step, int steps, const std::string& title) = 0;
  // Asks `question`: go on and clear the router although the sheet check found problems? Only a
  // yes the operator gave (or a front end's force option) returns true.
  virtual bool go_on_despite_sheet_problems(const std::string& question) = 0;
};

// Asked from time to time during a long wait; true once the operator asked the run to stop.
using StopRequested = std::function<bool()>;

// The customer configuration sheet.
class Sheet {
 public:
  virtual ~Sheet() = default;
  // From now on a wait (for a sign-in, for the service's answer) ends within a second of
  // `stop_requested` turning true, with RunCancelled. A source that never waits ignores it.
  virtual void watch_for_stop(StopRequested stop_requested) { (void)stop_requested; }
  // Makes sure the source can be read (OAuth credentials for Google). Throws on failure.
  virtual void get_sheet_credentials() = 0;
  // The grid of `page` + "!A1:G200" of the document. Throws SheetHttpError for an HTTP error of
  // the service, other exceptions for other failures.
  virtual Grid read_sheet_grid(const std::string& document_id, const std::string& page) = 0;
};

// Holds the run's thread for the router's pacing. Throws RunCancelled when the run is stopped.
class Pacer {
 public:
  virtual ~Pacer() = default;
  virtual void pause(std::chrono::milliseconds duration) = 0;
};

}  // namespace cpe
