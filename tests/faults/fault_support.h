// Helpers of the fault tests: the run's folder, sheets made from the V4 example with cells
// replaced, a port that refuses connections, and the checks every faulty run must pass (the
// message pane's last entry, no temporary file left, no secret in any output).
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/grid_rows.h"
#include "sheets/csv_grid.h"
#include "support/scratch_dir.h"

namespace cpe::testing {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The names in `dir`, sorted.
inline std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh folder per test, named after it, removed afterwards, with the run's transcripts.
class RunFolder : public ScratchDir {
 public:
  // The text of every transcript in transcripts/, in name order.
  // The transcripts' texts (the *.log files of the transcripts folder).
  std::vector<std::string> transcripts() const {
    std::vector<std::string> texts;
    const fs::path dir = path() / "transcripts";
    if (!fs::exists(dir)) return texts;
    for (const std::string& name : names_in(dir)) {
      if (name.ends_with(".log")) texts.push_back(read_text(dir / name));
    }
    return texts;
  }
};

// The V4 example sheet as a grid.
inline Grid example_v4_grid() {
  return parse_csv(read_text(fs::path(CPE_EXAMPLES_DIR) / "best-practice-v4.csv"));
}

// Sets the cell of `sheet_row` (1-based, as the sheet numbers it) and `column` ('A' ...).
inline void set_cell(Grid& grid, int sheet_row, char column, const std::string& text) {
  auto& row = grid.at(static_cast<std::size_t>(sheet_row - 1));
  const auto index = static_cast<std::size_t>(column - 'A');
  if (row.size() <= index) row.resize(index + 1);
  row[index] = text;
}

// The V4 example with the Bridge section switched on, so that every one of the thirteen sections
// sends at least one request on an AX 7501.
inline Grid every_section_grid() {
  Grid grid = example_v4_grid();
  set_cell(grid, 36, 'E', "TRUE");
  set_cell(grid, 36, 'F', "BRIDGE");
  set_cell(grid, 37, 'E', "TRUE");
  set_cell(grid, 37, 'F', "Q 30 P 0");
  return grid;
}

// RFC 4180 text of `grid`, every field quoted.
inline std::string to_csv(const Grid& grid) {
  std::string out;
  for (const auto& row : grid) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i) out += ',';
      out += '"';
      for (const char c : row[i]) out += c == '"' ? std::string("\"\"") : std::string(1, c);
      out += '"';
    }
    out += '\n';
  }
  return out;
}

// The Sheets API's values.get answer for `grid` as the page `range`.
inline std::string values_answer(const Grid& grid, const std::string& range) {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& row : grid) {
    // The API leaves out the empty cells at the end of a row.
    std::size_t used = row.size();
    while (used > 0 && row[used - 1].empty()) --used;
    rows.push_back(std::vector<std::string>(row.begin(), row.begin() + used));
  }
  return nlohmann::json{{"range", range}, {"majorDimension", "ROWS"}, {"values", rows}}.dump();
}

// A loopback port bound but not listening: connections to it are refused for as long as the
// object lives, and no other program can take the port meanwhile.
class ClosedPort {
 public:
  ClosedPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot bind a loopback port");
    }
    port_ = std::to_string(ntohs(address.sin_port));
  }
  ~ClosedPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  const std::string& port() const { return port_; }

 private:
  int fd_ = -1;
  std::string port_;
};

// The message pane as cpe-configure prints it: every line that starts with "! ", without the
// mark, each followed by a line break (as the window's pane holds it).
inline std::string message_pane_of(const std::string& terminal_output) {
  std::string pane;
  std::istringstream lines(terminal_output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("! ", 0) == 0) pane += line.substr(2) + "\n";
  }
  return pane;
}

// The pane's last entry is `head`, then text without a line break, then `tail`: the run ended
// with this line and showed nothing after it.
inline ::testing::AssertionResult ends_with_entry(const std::string& pane, const std::string& head,
                                                  const std::string& tail) {
  const std::string end = tail + "\n";
  if (pane.size() < end.size() || pane.compare(pane.size() - end.size(), end.size(), end) != 0) {
    return ::testing::AssertionFailure() << "the pane does not end with \"" << end << "\":\n"
                                         << pane;
  }
  const std::size_t at = pane.rfind(head, pane.size() - end.size());
  if (at == std::string::npos) {
    return ::testing::AssertionFailure() << "no \"" << head << "\" in the pane:\n" << pane;
  }
  const std::size_t middle_start = at + head.size();
  const std::size_t middle_end = pane.size() - end.size();
  if (middle_start > middle_end ||
      pane.substr(middle_start, middle_end - middle_start).find('\n') != std::string::npos) {
    return ::testing::AssertionFailure()
           << "\"" << head << "\" ... \"" << tail << "\" is not the last entry:\n"
           << pane;
  }
  if (at > 0 && pane[at - 1] != '\n') {
    return ::testing::AssertionFailure() << "\"" << head << "\" does not start a line:\n" << pane;
  }
  return ::testing::AssertionSuccess();
}

// One output of a run (stdout, a pane, a transcript ...) and its name for failure messages.
struct NamedOutput {
  std::string name;
  std::string text;
};

// Every secret is absent from every output.
inline void expect_no_secret(const std::vector<NamedOutput>& outputs,
                             const std::vector<std::string>& secrets) {
  for (const NamedOutput& output : outputs) {
    for (const std::string& secret : secrets) {
      EXPECT_EQ(output.text.find(secret), std::string::npos)
          << "\"" << secret << "\" appears in " << output.name;
    }
  }
}

// No temporary file of an atomic write (".<name>.XXXXXX") in `dir`.
inline void expect_no_temporary_file(const fs::path& dir) {
  for (const std::string& name : names_in(dir)) {
    EXPECT_NE(name.front(), '.') << "left behind in " << dir << ": " << name;
  }
}

}  // namespace cpe::testing
