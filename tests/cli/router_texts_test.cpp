// Texts that come from a router (its greeting, answers, disconnect texts) never break a batch's
// summary, its report or its failed-jobs file: invalid UTF-8 and line breaks in them stay inside
// their one-line field.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cli/batch.h"
#include "support/child_process.h"
#include "support/cli_folder.h"

namespace cpe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A "router" on a loopback port that greets every connection with `greeting` and then waits for
// the client to go.
class GreetingPort {
 public:
  explicit GreetingPort(std::string greeting) : greeting_(std::move(greeting)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 8);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = std::to_string(ntohs(address.sin_port));
    server_ = std::thread([this] { serve(); });
  }
  ~GreetingPort() {
    stop_ = true;
    server_.join();
    ::close(fd_);
  }
  GreetingPort(const GreetingPort&) = delete;
  GreetingPort& operator=(const GreetingPort&) = delete;
  const std::string& port() const { return port_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd listening{fd_, POLLIN, 0};
      if (poll(&listening, 1, 50) <= 0) continue;
      const int client = accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      [[maybe_unused]] const ssize_t sent =
          ::send(client, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
      char buffer[4096];
      pollfd talk{client, POLLIN, 0};
      while (!stop_ && poll(&talk, 1, 50) >= 0) {
        if ((talk.revents & POLLIN) != 0 && ::read(client, buffer, sizeof buffer) <= 0) break;
      }
      ::close(client);
    }
  }

  std::string greeting_;
  int fd_ = -1;
  std::string port_;
  std::atomic<bool> stop_{false};
  std::thread server_;
};

class RouterTexts : public testing::CliFolder {
 protected:
  RouterTexts() : CliFolder("cpe_texts_") {}
};

// A greeting with bytes that are not UTF-8 reaches the connect failure's text: the report is
// still written, as valid JSON, and the summary has one row per job.
TEST_F(RouterTexts, AGreetingThatIsNotUtf8LeavesTheReportValid) {
  const GreetingPort router("SSH-9.9-x \xff\xfe\r\n");
  std::ofstream(dir / "jobs.csv") << "127.0.0.1," << router.port() << ",root,CPE_PW,V4,AX7501,"
                                  << CPE_EXAMPLES_DIR << "/best-practice-v4.csv,,,\n";
  const auto batch =
      testing::run_program({"env", "-C", dir.string(), CPE_CONFIGURE, "batch", "jobs.csv",
                            "--report", "report.json", "--failed-jobs", "again.csv"},
                           {"CPE_PW=x"});
  EXPECT_EQ(batch.exit_code, 1) << batch.out;
  const std::string text = testing::read_whole_file(dir / "report.json");
  nlohmann::json report;
  ASSERT_NO_THROW(report = nlohmann::json::parse(text)) << text;
  const std::string error = report["jobs"][0]["error"];
  EXPECT_THAT(error, HasSubstr("x \xEF\xBF\xBD\xEF\xBF\xBD")) << "each stray byte as U+FFFD";
  EXPECT_THAT(batch.out, HasSubstr("connect failed: "));
  EXPECT_THAT(testing::read_whole_file(dir / "again.csv"), HasSubstr("x \xEF\xBF\xBD\xEF\xBF\xBD"));
}

// A line break in a router's text forges no row of the summary, no line of the failed-jobs file
// and no field of the report.
TEST(RouterTextFields, ALineBreakStaysInItsField) {
  const auto jobs =
      parse_jobs("10.0.0.1,,,CPE_PW,V4,AX7501,s.csv,,,\n10.0.0.2,,,CPE_PW,V4,AX7501,s.csv,,,\n");
  std::vector<BatchResult> results(2);
  results[0].job = jobs[0];
  results[0].report.result.outcome = RunOutcome::failed;
  results[0].report.result.error =
      "the connection to the router was lost (bye \xff\xfe\nline 9: 10.0.0.9:22 completed)";
  results[0].earlier_attempts = {
      {RunOutcome::failed, "lost\r\n3     10.0.0.3:22  completed", 1, ""}};
  results[1].job = jobs[1];
  results[1].report.result.outcome = RunOutcome::completed;

  std::ostringstream summary;
  print_summary(results, summary);
  std::vector<std::string> lines;
  std::istringstream in(summary.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Heading, job 1 and its error and earlier attempt, job 2, the count.
  ASSERT_EQ(lines.size(), 6u) << summary.str();
  EXPECT_THAT(lines[2], HasSubstr("bye \xEF\xBF\xBD\xEF\xBF\xBD\\nline 9: 10.0.0.9:22 completed"));
  EXPECT_THAT(lines[3], HasSubstr("lost\\r\\n3     10.0.0.3:22  completed"));
  EXPECT_THAT(summary.str(), Not(HasSubstr("\nline 9")));

  const auto report = nlohmann::json::parse(batch_report_json(results));
  EXPECT_EQ(report["jobs"][0]["error"],
            "the connection to the router was lost (bye \xEF\xBF\xBD\xEF\xBF\xBD\\nline 9: "
            "10.0.0.9:22 completed)");

  const std::string again = failed_jobs_csv(results, "jobs.csv");
  EXPECT_EQ(parse_jobs(again).size(), 1u) << again;
  EXPECT_THAT(again, HasSubstr("\\nline 9: 10.0.0.9:22 completed)"));
}

}  // namespace
}  // namespace cpe
