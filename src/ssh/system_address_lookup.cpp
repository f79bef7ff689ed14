#include "ssh/system_address_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace cpe {
namespace {

// The resolver's answer, shared with its thread, which may outlive the wait for it.
struct PendingLookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int status = 0;
  std::vector<std::string> addresses;
};

}  // namespace

std::vector<std::string> system_address_lookup(const std::string& name, double timeout_s) {
  auto pending = std::make_shared<PendingLookup>();
  std::thread([pending, name] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    std::vector<std::string> addresses;
    for (const addrinfo* at = found; status == 0 && at; at = at->ai_next) {
      char text[INET6_ADDRSTRLEN] = {};
      const void* raw = at->ai_family == AF_INET
                            ? static_cast<const void*>(
                                  &reinterpret_cast<const sockaddr_in*>(at->ai_addr)->sin_addr)
                            : static_cast<const void*>(
                                  &reinterpret_cast<const sockaddr_in6*>(at->ai_addr)->sin6_addr);
      if (inet_ntop(at->ai_family, raw, text, sizeof text)) addresses.emplace_back(text);
    }
    if (found) freeaddrinfo(found);
    const std::lock_guard<std::mutex> lock(pending->mutex);
    pending->finished = true;
    pending->status = status;
    pending->addresses = std::move(addresses);
    pending->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(pending->mutex);
  const auto finished = [&pending] { return pending->finished; };
  if (timeout_s > 0) {
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(timeout_s));
    if (!pending->done.wait_for(lock, limit, finished)) {
      throw AddressLookupError("no answer from the name service within " +
                               std::to_string(static_cast<int>(timeout_s)) + " s");
    }
  } else {
    pending->done.wait(lock, finished);
  }
  if (pending->status == EAI_NONAME || pending->status == EAI_NODATA) return {};
  if (pending->status != 0) throw AddressLookupError(gai_strerror(pending->status));
  return pending->addresses;
}

}  // namespace cpe
