#include "run/run_id.h"

#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "run/transcript.h"

namespace cpe {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string safe_workstation(std::string_view name) {
  return name.empty() ? "workstation" : file_safe_name(name);
}

}  // namespace

std::string make_run_id(std::chrono::system_clock::time_point utc, std::string_view workstation,
                        std::string_view random_hex) {
  if (random_hex.size() != 8) {
    throw std::invalid_argument("a run's random part must be 8 hexadecimal digits");
  }
  for (const char c : random_hex) {
    if (!is_hex_digit(c)) {
      throw std::invalid_argument("a run's random part must be 8 hexadecimal digits");
    }
  }
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(utc));
  std::tm parts{};
  if (::gmtime_r(&seconds, &parts) == nullptr) {
    throw std::invalid_argument("the run's start time cannot be written as a UTC date");
  }
  std::array<char, 32> stamp{};
  if (std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &parts) == 0) {
    throw std::invalid_argument("the run's start time cannot be written as a UTC date");
  }
  return std::string(stamp.data()) + "-" + safe_workstation(workstation) + "-" +
         std::string(random_hex);
}

std::string workstation_name() {
  std::array<char, HOST_NAME_MAX + 1> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return "workstation";
  const std::string text(name.data());
  return text.empty() ? "workstation" : text;
}

std::string random_run_suffix() {
  std::uint32_t value = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&value);
  std::size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = ::getrandom(bytes + got, sizeof value - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("cannot read the system's random source: ") +
                               std::strerror(errno));
    }
    got += static_cast<std::size_t>(n);
  }
  std::array<char, 9> hex{};
  std::snprintf(hex.data(), hex.size(), "%08x", static_cast<unsigned>(value));
  return hex.data();
}

std::string new_run_id() {
  return make_run_id(std::chrono::system_clock::now(), workstation_name(), random_run_suffix());
}

}  // namespace cpe
