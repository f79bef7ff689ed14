#include "sheets/loopback_redirect.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sheets/sheet_errors.h"

namespace cpe {
namespace {

std::string html_escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string page(const std::string& title, const std::string& text) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body><h1>" + title + "</h1><p>" + text + "</p></body></html>\n";
}

}  // namespace

struct LoopbackRedirectServer::Impl {
  std::string expected_state;
  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::atomic<bool> thread_done{false};
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<RedirectOutcome> outcome;

  void handle(const httplib::Request& req, httplib::Response& res) {
    // The browser must not keep the connection open: stopping the server waits for it.
    res.set_header("Connection", "close");
    if (req.get_param_value("state") != expected_state) {
      res.status = 400;
      res.set_content(page("Sign-in not accepted",
                           "This answer does not belong to the sign-in that the CPE configurator "
                           "is waiting for. Go back to the CPE configurator and use the address "
                           "it shows."),
                      "text/html; charset=utf-8");
      return;
    }
    RedirectOutcome got;
    got.code = req.get_param_value("code");
    got.error = req.get_param_value("error");
    if (got.code.empty() && got.error.empty()) got.error = "no authorization code in the answer";
    {
      std::lock_guard lock(mutex);
      if (outcome) {
        res.set_content(page("Sign-in already received",
                             "You can close this tab and go back to the CPE configurator."),
                        "text/html; charset=utf-8");
        return;
      }
      outcome = got;
    }
    arrived.notify_all();
    if (got.error.empty()) {
      res.set_content(page("Sign-in received",
                           "The CPE configurator has your Google sign-in. You can close this tab "
                           "and go back to the CPE configurator."),
                      "text/html; charset=utf-8");
    } else {
      res.status = 400;
      res.set_content(page("Sign-in not completed", "Google answered: " + html_escaped(got.error) +
                                                        ". Go back to the CPE configurator."),
                      "text/html; charset=utf-8");
    }
  }
};

LoopbackRedirectServer::LoopbackRedirectServer(std::string expected_state) : impl_(new Impl) {
  impl_->expected_state = std::move(expected_state);
  impl_->server.set_keep_alive_max_count(1);
  impl_->server.Get("/", [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
    impl->handle(req, res);
  });
  impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) {
    throw GoogleAuthError("cannot open a local port on 127.0.0.1 to receive the Google sign-in");
  }
  impl_->thread = std::thread([impl = impl_.get()] {
    impl->server.listen_after_bind();
    impl->thread_done = true;
  });
}

LoopbackRedirectServer::~LoopbackRedirectServer() {
  // stop() has no effect before the server loop has started; wait for it to be running.
  while (!impl_->server.is_running() && !impl_->thread_done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  impl_->server.stop();
  impl_->thread.join();
}

std::string LoopbackRedirectServer::redirect_uri() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/";
}

std::optional<RedirectOutcome> LoopbackRedirectServer::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->mutex);
  impl_->arrived.wait_for(lock, timeout, [this] { return impl_->outcome.has_value(); });
  return impl_->outcome;
}

}  // namespace cpe
