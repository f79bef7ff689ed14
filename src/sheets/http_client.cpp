#include "sheets/http_client.h"

#include <curl/curl.h>

#include <string_view>

#include "ports/ports.h"

namespace cpe {
namespace {

// curl_global_init is run once, before the first handle, from whichever thread comes first.
void ensure_curl_initialised() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (result != CURLE_OK) {
    throw HttpTransportError(std::string("cannot initialise libcurl: ") +
                             curl_easy_strerror(result));
  }
}

size_t append_body(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

bool is_loopback_url(const std::string& url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return false;
  bool loopback = false;
  char* host = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    const std::string_view h(host);
    loopback = h == "127.0.0.1" || h == "localhost" || h == "[::1]";
  }
  curl_free(host);
  curl_url_cleanup(parsed);
  return loopback;
}

class HeaderList {
 public:
  explicit HeaderList(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      curl_slist* next = curl_slist_append(list_, line.c_str());
      if (next == nullptr) throw HttpTransportError("out of memory building request headers");
      list_ = next;
    }
  }
  ~HeaderList() { curl_slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

}  // namespace

struct HttpClient::Handle {
  CURL* curl = nullptr;
  CURLM* multi = nullptr;
  ~Handle() {
    curl_multi_cleanup(multi);
    curl_easy_cleanup(curl);
  }
};

namespace {

// How often a request in progress looks whether the run was asked to stop.
constexpr int kStopCheckMs = 100;

}  // namespace

HttpClient::HttpClient(HttpTimeouts timeouts) : handle_(new Handle), timeouts_(timeouts) {
  ensure_curl_initialised();
  handle_->curl = curl_easy_init();
  handle_->multi = curl_multi_init();
  if (handle_->curl == nullptr || handle_->multi == nullptr) {
    throw HttpTransportError("cannot create a libcurl handle");
  }
}

void HttpClient::watch_for_stop(std::function<bool()> stop_requested) {
  stop_requested_ = std::move(stop_requested);
}

HttpClient::~HttpClient() = default;

HttpAnswer HttpClient::get(const std::string& url, const std::vector<std::string>& headers) {
  return perform(url, headers, nullptr);
}

HttpAnswer HttpClient::post_form(const std::string& url, const std::string& form) {
  return perform(url, {"Content-Type: application/x-www-form-urlencoded"}, &form);
}

HttpAnswer HttpClient::perform(const std::string& url, const std::vector<std::string>& headers,
                               const std::string* form) {
  CURL* curl = handle_->curl;
  curl_easy_reset(curl);
  HeaderList header_list(headers);
  HttpAnswer answer;
  char reason[CURL_ERROR_SIZE] = {};

  const auto set = [&](CURLoption option, auto value) {
    if (curl_easy_setopt(curl, option, value) != CURLE_OK) {
      throw HttpTransportError("cannot prepare the request to " + url);
    }
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts_.whole_request.count()));
  set(CURLOPT_ERRORBUFFER, reason);
  set(CURLOPT_WRITEFUNCTION, &append_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&answer.body));
  set(CURLOPT_HTTPHEADER, header_list.get());
  if (is_loopback_url(url)) set(CURLOPT_PROXY, "");
  if (form != nullptr) {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDS, form->c_str());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form->size()));
  }

  // Driven step by step rather than by curl_easy_perform, so that a stop request is seen within
  // a tenth of a second even while the service keeps silent.
  CURLcode result = CURLE_OK;
  bool stopped = false;
  if (curl_multi_add_handle(handle_->multi, curl) != CURLM_OK) {
    throw HttpTransportError("cannot prepare the request to " + url);
  }
  for (int running = 1; running > 0;) {
    if (stop_requested_ && stop_requested_()) {
      stopped = true;
      break;
    }
    if (curl_multi_perform(handle_->multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running > 0 &&
        curl_multi_poll(handle_->multi, nullptr, 0, kStopCheckMs, nullptr) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  if (!stopped && result == CURLE_OK) {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(handle_->multi, &left)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
        result = message->data.result;
      }
    }
  }
  curl_multi_remove_handle(handle_->multi, curl);
  // The header list and the form belong to this call: the handle must not keep pointers to them.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  if (stopped) throw RunCancelled();
  if (result != CURLE_OK) {
    const std::string detail = reason[0] != '\0' ? reason : curl_easy_strerror(result);
    throw HttpTransportError("no answer from " + url + ": " + detail);
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

}  // namespace cpe
