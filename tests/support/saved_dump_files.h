// Reading saved dump files in tests, and the line ends they are compared with: fixtures and
// Python's output use "\n", the export writes the system's.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/json_writer.h"

namespace cpe::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string with_platform_line_ends(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') {
      result += kPlatformLineEnd;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace cpe::testing
