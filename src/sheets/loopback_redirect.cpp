#include "sheets/loopback_redirect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <list>
#include <thread>
#include <vector>

#include "sheets/sheet_errors.h"
#include "sheets/url_encoding.h"
#include "threads/mutex.h"

namespace cpe {
namespace {

using Clock = std::chrono::steady_clock;

// A browser sends its request at once; a connection that has not sent a whole request within
// this time is closed, so that slow clients cannot hold the server.
constexpr std::chrono::milliseconds kRequestTime{3000};
// Connections served at the same time; a new one past it closes the oldest, which a browser
// would long have sent its request on.
constexpr std::size_t kMaxConnections = 32;
// The request line and headers of a browser's GET fit in this.
constexpr std::size_t kMaxRequestBytes = 16384;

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

struct Reply {
  int status = 200;
  std::string body;
};

std::string http_text(const Reply& reply) {
  const char* reason = reply.status == 200   ? "OK"
                       : reply.status == 404 ? "Not Found"
                       : reply.status == 408 ? "Request Timeout"
                       : reply.status == 405 ? "Method Not Allowed"
                                             : "Bad Request";
  return "HTTP/1.1 " + std::to_string(reply.status) + " " + reason +
         "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
}

const Reply kNotAccepted{400, page("Sign-in not accepted",
                                   "This answer does not belong to the sign-in that the CPE "
                                   "configurator is waiting for. Go back to the CPE configurator "
                                   "and use the address it shows.")};

struct Connection {
  int fd = -1;
  std::string request;
  Clock::time_point deadline;
};

// Sends what the socket takes at once; the answer is small and the connection is closed next.
void send_and_close(int fd, const Reply& reply) {
  const std::string text = http_text(reply);
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n =
        ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

struct LoopbackRedirectServer::Impl {
  std::string expected_state;
  int listen_fd = -1;
  int stop_fd = -1;
  int port = 0;
  std::thread thread;
  Mutex mutex;
  std::condition_variable arrived;
  std::optional<RedirectOutcome> outcome CPE_GUARDED_BY(mutex);

  ~Impl() {
    if (listen_fd >= 0) ::close(listen_fd);
    if (stop_fd >= 0) ::close(stop_fd);
  }

  // The answer to one whole request; only a GET of "/" with the consent's own state counts.
  Reply answer(const std::string& request) {
    const std::size_t line_end = request.find("\r\n");
    const std::string line = request.substr(0, line_end);
    const std::size_t first = line.find(' ');
    const std::size_t second = line.find(' ', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos) {
      return {400, page("Bad request", "Go back to the CPE configurator.")};
    }
    if (line.substr(0, first) != "GET") {
      return {405, page("Not allowed", "Go back to the CPE configurator.")};
    }
    const std::string target = line.substr(first + 1, second - first - 1);
    const std::size_t question = target.find('?');
    if (target.substr(0, question) != "/") {
      return {404, page("Not found", "Go back to the CPE configurator.")};
    }
    std::optional<std::string> state;
    RedirectOutcome got;
    const std::string query = question == std::string::npos ? "" : target.substr(question + 1);
    for (const auto& [name, value] : form_decode(query)) {
      if (name == "state" && !state) state = value;
      if (name == "code" && got.code.empty()) got.code = value;
      if (name == "error" && got.error.empty()) got.error = value;
    }
    // A wrong state, or none, is someone else's answer (or a forgery): shown the door, ignored.
    if (!state || *state != expected_state) return kNotAccepted;
    if (got.code.empty() && got.error.empty()) got.error = "no authorization code in the answer";
    {
      const MutexLock lock(mutex);
      if (outcome) {
        return {200, page("Sign-in already received",
                          "You can close this tab and go back to the CPE configurator.")};
      }
      outcome = got;
    }
    arrived.notify_all();
    if (got.error.empty()) {
      return {200, page("Sign-in received",
                        "The CPE configurator has your Google sign-in. You can close this tab and "
                        "go back to the CPE configurator.")};
    }
    return {400, page("Sign-in not completed", "Google answered: " + html_escaped(got.error) +
                                                   ". Go back to the CPE configurator.")};
  }

  // One thread serves every connection, none can hold it: each has its deadline, and reads take
  // what is there.
  void serve() {
    std::list<Connection> connections;
    while (true) {
      std::vector<pollfd> fds = {{stop_fd, POLLIN, 0}, {listen_fd, POLLIN, 0}};
      auto next_deadline = Clock::now() + kRequestTime;
      for (const Connection& c : connections) {
        fds.push_back({c.fd, POLLIN, 0});
        next_deadline = std::min(next_deadline, c.deadline);
      }
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_deadline - Clock::now());
      const int ready =
          ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait.count(), 0)));
      if (ready < 0 && errno != EINTR) break;
      if (fds[0].revents != 0) break;

      std::size_t index = 2;
      const auto now = Clock::now();
      for (auto it = connections.begin(); it != connections.end(); ++index) {
        const short events = fds[index].revents;
        bool done = false;
        if (events != 0) {
          char buffer[4096];
          const ssize_t n = ::recv(it->fd, buffer, sizeof buffer, MSG_DONTWAIT);
          if (n > 0) {
            it->request.append(buffer, static_cast<std::size_t>(n));
            if (it->request.find("\r\n\r\n") != std::string::npos) {
              send_and_close(it->fd, answer(it->request));
              done = true;
            } else if (it->request.size() > kMaxRequestBytes) {
              send_and_close(it->fd, {400, page("Bad request", "The request is too long.")});
              done = true;
            }
          } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            ::close(it->fd);
            done = true;
          }
        }
        if (!done && now >= it->deadline) {
          send_and_close(it->fd, {408, page("Too slow", "Go back to the CPE configurator.")});
          done = true;
        }
        it = done ? connections.erase(it) : std::next(it);
      }

      if (fds[1].revents & POLLIN) {
        const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
          if (connections.size() >= kMaxConnections) {
            send_and_close(connections.front().fd,
                           {408, page("Too slow", "Go back to the CPE configurator.")});
            connections.pop_front();
          }
          connections.push_back({fd, {}, Clock::now() + kRequestTime});
        }
      }
    }
    for (const Connection& c : connections) ::close(c.fd);
  }
};

LoopbackRedirectServer::LoopbackRedirectServer(std::string expected_state) : impl_(new Impl) {
  impl_->expected_state = std::move(expected_state);
  impl_->listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  impl_->stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (impl_->listen_fd < 0 || impl_->stop_fd < 0 ||
      ::bind(impl_->listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(impl_->listen_fd, 64) != 0 ||
      ::getsockname(impl_->listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw GoogleAuthError("cannot open a local port on 127.0.0.1 to receive the Google sign-in");
  }
  impl_->port = ntohs(address.sin_port);
  impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
}

LoopbackRedirectServer::~LoopbackRedirectServer() {
  const std::uint64_t one = 1;
  if (::write(impl_->stop_fd, &one, sizeof one) < 0) {
    // The eventfd cannot be full after one write; nothing else can fail here.
  }
  impl_->thread.join();
}

std::string LoopbackRedirectServer::redirect_uri() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/";
}

std::optional<RedirectOutcome> LoopbackRedirectServer::wait(std::chrono::milliseconds timeout) {
  MutexLock lock(impl_->mutex);
  lock.wait_for(impl_->arrived, timeout,
                [this]() CPE_REQUIRES(impl_->mutex) { return impl_->outcome.has_value(); });
  return impl_->outcome;
}

}  // namespace cpe
