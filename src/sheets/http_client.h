// HTTPS requests of the sheet reader (Sheets API, OAuth token endpoint), made with libcurl. TLS
// peers are always verified; only http and https are spoken; redirects are not followed; every
// request has a connect time-out and a time-out for the whole exchange. Requests to the loopback
// address never go through a proxy.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cpe {

// The request did not produce an HTTP answer (no connection, TLS failure, time-out). The text
// names the URL and curl's reason; it never holds headers or the request body.
class HttpTransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HttpAnswer {
  long status = 0;
  std::string body;
};

struct HttpTimeouts {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds whole_request{60'000};
};

// Owns one curl handle; not for use from two threads at once.
class HttpClient {
 public:
  explicit HttpClient(HttpTimeouts timeouts = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // GET `url` with the extra header lines given ("Name: value"). Any status is an answer.
  HttpAnswer get(const std::string& url, const std::vector<std::string>& headers = {});
  // POST `form` (already form-encoded) as application/x-www-form-urlencoded.
  HttpAnswer post_form(const std::string& url, const std::string& form);

  // From now on a request is given up within a second of `stop_requested` turning true, with
  // RunCancelled.
  void watch_for_stop(std::function<bool()> stop_requested);

 private:
  struct Handle;
  HttpAnswer perform(const std::string& url, const std::vector<std::string>& headers,
                     const std::string* form);

  std::unique_ptr<Handle> handle_;
  HttpTimeouts timeouts_;
  std::function<bool()> stop_requested_;
};

}  // namespace cpe
