// A small web server on a free loopback port, answering every request with a plain page: what a
// technician reaches who types the router's web port where its SSH port belongs.
#pragma once

#include <httplib.h>

#include <string>
#include <thread>

namespace cpe::testing {

class HttpPort {
 public:
  HttpPort() {
    server_.Get(".*", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html><body>Router login</body></html>", "text/html");
    });
    port_ = std::to_string(server_.bind_to_any_port("127.0.0.1"));
    // Bound and listening already: a connection made before the thread runs waits in the backlog.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~HttpPort() {
    server_.stop();
    thread_.join();
  }
  HttpPort(const HttpPort&) = delete;
  HttpPort& operator=(const HttpPort&) = delete;
  const std::string& port() const { return port_; }

 private:
  httplib::Server server_;
  std::string port_;
  std::thread thread_;
};

}  // namespace cpe::testing
