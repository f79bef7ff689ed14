// What every fuzz target does with a check's finding: print it and abort, so that libFuzzer
// keeps the input as a crash artifact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/checks/finding.h"

namespace cpe::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline void require_no_finding(const Finding& finding) {
  if (!finding) return;
  std::fprintf(stderr, "\nFUZZ FINDING: %s\n", finding->c_str());
  std::abort();
}

}  // namespace cpe::fuzz
