#include "fault_cases.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "run/configuration_run.h"
#include "sheets/google_credentials.h"
#include "sheets/utc_time.h"

namespace cpe::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kDocumentId[] = "fault-matrix-doc";
constexpr char kEarlierDump[] = "{\"earlier\": \"dump of the last good run\"}\n";
constexpr char kHttpErrorHead[] = "HTTP ERROR: Did you inlclude the right URL and Sheet-Page? \n";
constexpr char kRefusedAccessToken[] = "revoked-access-SHOULD-NOT-LEAK";
constexpr char kDumpPassword[] = "dump-password-SHOULD-NOT-LEAK";
constexpr char kDumpWifiKey[] = "dump-wifi-key-SHOULD-NOT-LEAK";
// A host key that no emulator presents (each generates its own).
constexpr char kPinnedHostKey[] = "SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s";

std::string google_error(int code, const std::string& status, const std::string& message) {
  return nlohmann::json{{"error", {{"code", code}, {"message", message}, {"status", status}}}}
      .dump();
}

std::string token_json(const std::string& access, std::chrono::hours from_now) {
  const auto expiry = std::chrono::time_point_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now() + from_now);
  return nlohmann::json{{"token", access},
                        {"refresh_token", FakeGoogle::kStoredRefreshToken},
                        {"token_uri", "https://oauth2.googleapis.com/token"},
                        {"client_id", FakeGoogle::kClientId},
                        {"client_secret", FakeGoogle::kClientSecret},
                        {"scopes", {kSheetsReadonlyScope}},
                        {"expiry", format_utc_timestamp(expiry)}}
      .dump();
}

std::string credentials_json() {
  return nlohmann::json{{"installed",
                         {{"client_id", FakeGoogle::kClientId},
                          {"project_id", "cpe"},
                          {"auth_uri", "https://accounts.google.com/o/oauth2/auth"},
                          {"token_uri", "https://oauth2.googleapis.com/token"},
                          {"client_secret", FakeGoogle::kClientSecret},
                          {"redirect_uris", {"http://localhost"}}}}}
      .dump();
}

// A case whose run ends at an HTTP error of the Sheets API.
FaultCase sheets_error(const std::string& name, int status, const std::string& body,
                       const std::string& error_text, bool in_window = false) {
  return {name, in_window, false,
          [=](Scenario& s, const CaseContext&) {
            s.sheet = SheetSource::google;
            s.sheets_answer = CannedAnswer{status, body};
          },
          [=](const CaseContext&) {
            return Expected{RunOutcome::sheet_http_error, kHttpErrorHead + error_text, "", ""};
          }};
}

FaultCase drop_in_section(int section) {
  return {"DropInSection" + std::to_string(section), section == 7, true,
          [section](Scenario& s, const CaseContext& c) {
            s.emulator_args = {"--drop-after", std::to_string(c.clean->starts.at(section - 1))};
          },
          [section](const CaseContext& c) {
            const std::string& failed = c.clean->first_request_of(section);
            return Expected{RunOutcome::failed,
                            "Run stopped: the connection to the router was lost (",
                            ") at: " + failed, failed,
                            requests_until(*c.clean, failed, c.clean->starts.at(section - 1))};
          }};
}

FaultCase save_fault(const std::string& name, SaveTarget target, const std::string& what,
                     bool in_window = false) {
  return {name, in_window, false, [=](Scenario& s, const CaseContext&) { s.save = target; },
          [=](const CaseContext& c) {
            return Expected{RunOutcome::failed,
                            "Run stopped: the ROM-D dump was not saved: cannot write " +
                                c.save_path.string() + ": " + what,
                            "", "zycli cfgdump romd"};
          }};
}

}  // namespace

std::vector<std::string> requests_until(const CleanRun& clean, const std::string& failed,
                                        std::size_t from) {
  const auto at = std::find(clean.requests.begin() + static_cast<std::ptrdiff_t>(from),
                            clean.requests.end(), failed);
  if (at == clean.requests.end()) throw std::logic_error("the clean run never sent " + failed);
  return {clean.requests.begin(), at + 1};
}

std::vector<FaultCase> fault_cases() {
  std::vector<FaultCase> cases = {
      {"AuthenticationRefused", true, false,
       [](Scenario& s, const CaseContext&) { s.typed_password = "not-the-router-password"; },
       [](const CaseContext&) {
         return Expected{RunOutcome::connect_failed, "An error occurred: ", "", ""};
       }},
      {"PortClosed", true, false, [](Scenario& s, const CaseContext&) { s.closed_port = true; },
       [](const CaseContext&) {
         return Expected{RunOutcome::connect_failed, "An error occurred: ", "", ""};
       }},
  };
  // (Not from the window: its next clean run would meet the same pin.)
  cases.push_back({"HostKeyNotThePinnedOne", false, false,
                   [](Scenario& s, const CaseContext&) {
                     s.host_keys = {{"127.0.0.1", kPinnedHostKey}};
                   },
                   [](const CaseContext&) {
                     return Expected{RunOutcome::connect_failed,
                                     "An error occurred: the router's host key is SHA256:",
                                     std::string(", not the one pinned for 127.0.0.1 (") +
                                         kPinnedHostKey + "); no password was sent",
                                     ""};
                   }});
  for (int section = 1; section <= kRunSections; ++section) {
    cases.push_back(drop_in_section(section));
  }
  cases.push_back({"DropAtTheDump", true, true,
                   [](Scenario& s, const CaseContext& c) {
                     s.emulator_args = {"--drop-after", std::to_string(c.clean->starts.at(13))};
                   },
                   [](const CaseContext& c) {
                     return Expected{
                         RunOutcome::failed, "Run stopped: the connection to the router was lost (",
                         ") at: zycli cfgdump romd", "zycli cfgdump romd",
                         requests_until(*c.clean, "zycli cfgdump romd", c.clean->starts.at(13))};
                   }});
  cases.push_back({"AnswerNeverComes", true, true,
                   [](Scenario& s, const CaseContext&) {
                     s.emulator_args = {"--hang-on", "cfg firewall"};
                     s.answer_timeout_s = 1;
                   },
                   [](const CaseContext& c) {
                     const std::string& hung = c.clean->first_request_holding("cfg firewall");
                     return Expected{
                         RunOutcome::failed,
                         "Run stopped: no answer from the router within 1 s to: " + hung, "", hung,
                         requests_until(*c.clean, hung)};
                   }});
  for (const std::string command : {"cfg tr69", "zycli cfgdump romd"}) {
    cases.push_back({command == "cfg tr69" ? "AnswerNotUtf8" : "DumpNotUtf8", command == "cfg tr69",
                     true,
                     [command](Scenario& s, const CaseContext&) {
                       s.emulator_args = {"--garble-on", command};
                     },
                     [command](const CaseContext& c) {
                       const std::string& garbled = c.clean->first_request_holding(command);
                       return Expected{RunOutcome::failed,
                                       "Run stopped: the router's answer to \"" + garbled +
                                           "\" is not valid UTF-8 (byte ",
                                       ")", garbled, requests_until(*c.clean, garbled)};
                     }});
  }
  // A router that prints past the answer limit: 2 MiB, and without end.
  for (const bool endless : {false, true}) {
    cases.push_back(
        {endless ? "AnswerWithoutEnd" : "AnswerOf2MiB", endless, true,
         [endless](Scenario& s, const CaseContext&) {
           s.emulator_args = {"--flood-on", "cfg wan get"};
           if (!endless)
             s.emulator_args.insert(s.emulator_args.end(), {"--flood-bytes", "2097152"});
         },
         [](const CaseContext& c) {
           return Expected{RunOutcome::failed,
                           "Run stopped: the router's answer to cfg wan get exceeded 1 MiB", "",
                           "cfg wan get", requests_until(*c.clean, "cfg wan get")};
         }});
  }
  cases.push_back(
      {"DumpNotJson", true, false,
       [](Scenario& s, const CaseContext&) {
         s.dump_text = std::string(R"({"X_ZYXEL_LoginCfg": {"LogGp": [{"Password": ")") +
                       kDumpPassword + "\"}, <html>500</html>";
       },
       [](const CaseContext&) {
         return Expected{RunOutcome::failed,
                         "Run stopped: the answer to \"zycli cfgdump romd\" is not JSON: it stops "
                         "being JSON at line 1, column ",
                         ")", "zycli cfgdump romd"};
       }});
  cases.push_back(
      {"DumpWithoutLoginGroups", false, false,
       [](Scenario& s, const CaseContext&) {
         s.dump_text = std::string(R"({"WiFi": {"SSID": [{"SSID": "Home"}], "AccessPoint": )") +
                       R"([{"Security": {"PreSharedKey": ")" + kDumpWifiKey + "\"}}]}}";
         s.privileges = true;
       },
       [](const CaseContext&) {
         return Expected{RunOutcome::failed,
                         "Run stopped: the ROM-D dump has no \"X_ZYXEL_LoginCfg\", so access "
                         "privileges cannot be added",
                         "", "zycli cfgdump romd"};
       }});
  cases.push_back(save_fault("SaveNameTooLongForItsTemporaryFile", SaveTarget::name_too_long,
                             "cannot create a temporary file beside it: File name too long"));
  // Not in the window: its save dialog refuses a folder before the run goes on.
  cases.push_back(save_fault("SavePathIsAFolder", SaveTarget::directory,
                             "rename over the target failed: Is a directory"));
  cases.push_back(
      save_fault("SaveFolderMissing", SaveTarget::missing_folder,
                 "cannot create a temporary file beside it: No such file or directory"));

  cases.push_back(sheets_error(
      "Sheets400", 400,
      google_error(400, "INVALID_ARGUMENT", "Request contains an invalid argument."),
      "HTTP 400 from the Google Sheets API (INVALID_ARGUMENT): Request contains an invalid "
      "argument."));
  cases.push_back({"Sheets401", false, false,
                   [](Scenario& s, const CaseContext&) {
                     s.sheet = SheetSource::google;
                     s.token = TokenFile::refused;
                   },
                   [](const CaseContext&) {
                     return Expected{RunOutcome::sheet_http_error,
                                     std::string(kHttpErrorHead) +
                                         "HTTP 401 from the Google Sheets API (UNAUTHENTICATED): "
                                         "Request had invalid authentication credentials.",
                                     "", ""};
                   }});
  cases.push_back(sheets_error(
      "Sheets403", 403,
      google_error(403, "PERMISSION_DENIED", "The caller does not have permission"),
      "HTTP 403 from the Google Sheets API (PERMISSION_DENIED): The caller does not have "
      "permission",
      true));
  cases.push_back(sheets_error(
      "Sheets404", 404, google_error(404, "NOT_FOUND", "Requested entity was not found."),
      "HTTP 404 from the Google Sheets API (NOT_FOUND): Requested entity was not found."));
  cases.push_back(sheets_error(
      "Sheets429", 429,
      google_error(429, "RESOURCE_EXHAUSTED",
                   "Quota exceeded for quota metric 'Read requests' of service "
                   "'sheets.googleapis.com'"),
      "HTTP 429 from the Google Sheets API (RESOURCE_EXHAUSTED): Quota exceeded for quota metric "
      "'Read requests' of service 'sheets.googleapis.com'"));
  cases.push_back(sheets_error(
      "Sheets500", 500,
      "<html>\n  <title>Error 500 (Server Error)</title>\n  <p>Please try again "
      "later.</p>\n</html>",
      "HTTP 500 from the Google Sheets API, with an answer that is not JSON: <html> <title>Error "
      "500 (Server Error)</title> <p>Please try again later.</p> </html>"));
  cases.push_back(
      {"SheetPageMissing", false, false,
       [](Scenario& s, const CaseContext&) {
         s.sheet = SheetSource::google;
         s.page = "Nosuchpage";
         // What the Sheets API answers for a range on a page the document does not have.
         s.sheets_answer = CannedAnswer{
             400,
             google_error(400, "INVALID_ARGUMENT", "Unable to parse range: Nosuchpage!A1:G200")};
       },
       [](const CaseContext&) {
         return Expected{RunOutcome::sheet_http_error,
                         std::string(kHttpErrorHead) +
                             "HTTP 400 from the Google Sheets API (INVALID_ARGUMENT): Unable to "
                             "parse range: Nosuchpage!A1:G200",
                         "", ""};
       }});
  cases.push_back({"TokenFileCorrupt", true, false,
                   [](Scenario& s, const CaseContext&) {
                     s.sheet = SheetSource::google;
                     s.token = TokenFile::corrupt;
                   },
                   [](const CaseContext&) {
                     return Expected{RunOutcome::failed,
                                     "Run stopped: token.json cannot be read as stored Google "
                                     "credentials (",
                                     "); delete it to sign in to Google again", ""};
                   }});
  cases.push_back({"TokenFileIsAFifo", true, false,
                   [](Scenario& s, const CaseContext&) {
                     s.sheet = SheetSource::google;
                     s.token = TokenFile::fifo;
                   },
                   [](const CaseContext&) {
                     return Expected{RunOutcome::failed,
                                     "Run stopped: cannot read token.json: it is not a regular "
                                     "file; delete it to sign in to Google again",
                                     "", ""};
                   }});
  cases.push_back({"CredentialsFileMissing", false, false,
                   [](Scenario& s, const CaseContext&) {
                     s.sheet = SheetSource::google;
                     s.token = TokenFile::absent;
                     s.credentials = false;
                   },
                   [](const CaseContext&) {
                     return Expected{
                         RunOutcome::failed,
                         "Run stopped: credentials.json not found (looked for in ",
                         "): the Google sign-in needs the OAuth client description (client "
                         "secrets of a \"Desktop app\" client) in that file",
                         ""};
                   }});
  return cases;
}

std::vector<FaultCase> window_fault_cases() {
  std::vector<FaultCase> cases;
  for (FaultCase& c : fault_cases()) {
    if (c.in_window) cases.push_back(std::move(c));
  }
  return cases;
}

FaultRig::FaultRig(const RunFolder& folder, const Scenario& scenario)
    : folder_(folder), scenario_(scenario) {
  nlohmann::json settings = {
      {"pace_scale", 0}, {"answer_timeout_s", scenario.answer_timeout_s}, {"connect_timeout_s", 5}};

  // The router, or a port where nothing answers.
  if (scenario.closed_port) {
    closed_ = std::make_unique<ClosedPort>();
    port_ = closed_->port();
    write_text(folder / "router.log", "");
  } else {
    std::vector<std::string> args = {"--model", "AX7501", "--log",
                                     (folder / "router.log").string()};
    args.insert(args.end(), scenario.emulator_args.begin(), scenario.emulator_args.end());
    if (scenario.dump_text) {
      write_text(folder / "dump.txt", *scenario.dump_text);
      args.insert(args.end(), {"--dump", (folder / "dump.txt").string()});
    }
    router_ = std::make_unique<EmulatorProcess>(args);
    port_ = router_->port();
  }

  // The sheet: a CSV file, or the document on the Google fake with the sign-in files.
  const Grid grid = every_section_grid();
  if (scenario.sheet == SheetSource::csv) {
    write_text(folder / "sheet.csv", to_csv(grid));
    sheet_address_ = (folder / "sheet.csv").string();
  } else {
    google_ = std::make_unique<FakeGoogle>();
    google_->set_accepted_access_token(FakeGoogle::kRefreshedAccessToken);
    google_->set_sheets_answer(scenario.sheets_answer.value_or(
        CannedAnswer{200, values_answer(grid, scenario.page + "!A1:G200")}));
    settings["sheets_api_root"] = google_->base_url();
    settings["oauth_auth_uri"] = google_->auth_uri();
    settings["oauth_token_uri"] = google_->token_uri();
    settings["oauth_wait_timeout_s"] = scenario.consent_wait_s;
    sheet_address_ = kDocumentId;
    switch (scenario.token) {
      case TokenFile::refreshable:
        token_text_ = token_json(kStaleAccessToken, std::chrono::hours(-1));
        break;
      case TokenFile::refused:
        token_text_ = token_json(kRefusedAccessToken, std::chrono::hours(1));
        break;
      case TokenFile::corrupt:
        token_text_ = std::string(R"({"token": ")") + kStaleAccessToken +
                      R"(", "refresh_token": ")" + FakeGoogle::kStoredRefreshToken +
                      R"(", "client_secret": ")" + FakeGoogle::kClientSecret + "\", \"scop";
        break;
      case TokenFile::fifo:
        if (::mkfifo((folder / "token.json").c_str(), 0600) != 0) {
          throw std::runtime_error("cannot make a FIFO");
        }
        break;
      case TokenFile::absent:
        break;
    }
    if (scenario.token != TokenFile::absent && scenario.token != TokenFile::fifo) {
      write_text(folder / "token.json", token_text_);
    }
    if (scenario.credentials) write_text(folder / "credentials.json", credentials_json());
  }
  if (!scenario.host_keys.empty()) settings["host_keys"] = scenario.host_keys;
  settings_text_ = settings.dump();
  write_text(folder / "settings.json", settings_text_);

  // The save target, with what an earlier run left there.
  fs::create_directories(folder / "save");
  earlier_text_ = kEarlierDump;
  switch (scenario.save) {
    case SaveTarget::earlier_file:
      save_path_ = folder / "save" / "config.json";
      write_text(save_path_, earlier_text_);
      break;
    case SaveTarget::name_too_long:
      // The longest name a file may have: the name of its temporary sibling is longer.
      save_path_ = folder / "save" / std::string(255, 'c');
      write_text(save_path_, earlier_text_);
      break;
    case SaveTarget::directory:
      save_path_ = folder / "save" / "config.json";
      fs::create_directories(save_path_);
      write_text(save_path_ / "kept.txt", earlier_text_);
      break;
    case SaveTarget::missing_folder:
      write_text(folder / "save" / "config.json", earlier_text_);
      save_path_ = folder / "save" / "missing" / "config.json";
      break;
  }
}

std::vector<std::string> FaultRig::router_requests() const {
  return read_lines(folder_ / "router.log");
}

std::vector<std::string> FaultRig::secrets() const {
  return {kEmulatorPassword, FakeGoogle::kClientSecret, FakeGoogle::kStoredRefreshToken,
          FakeGoogle::kRefreshedAccessToken, kStaleAccessToken, kRefusedAccessToken,
          // The emulator's dump: its login groups' passwords and its Wi-Fi keys.
          "emulated-supervisor-pw", "emulated-admin-pw", "emulated-user-pw", "emulated-remote-pw",
          "7a3c9e01b5d2f4a68c0e2b4d6f8a1c3e", kDumpPassword, kDumpWifiKey};
}

void FaultRig::expect_files_unharmed() const {
  expect_no_temporary_file(folder_.path());
  expect_no_temporary_file(folder_ / "save");
  switch (scenario_.save) {
    case SaveTarget::earlier_file:
    case SaveTarget::name_too_long:
      EXPECT_EQ(names_in(folder_ / "save"),
                std::vector<std::string>{save_path_.filename().string()});
      EXPECT_EQ(read_text(save_path_), earlier_text_);
      break;
    case SaveTarget::directory:
      EXPECT_EQ(names_in(folder_ / "save"), std::vector<std::string>{"config.json"});
      EXPECT_EQ(names_in(save_path_), std::vector<std::string>{"kept.txt"});
      EXPECT_EQ(read_text(save_path_ / "kept.txt"), earlier_text_);
      break;
    case SaveTarget::missing_folder:
      EXPECT_EQ(names_in(folder_ / "save"), std::vector<std::string>{"config.json"});
      EXPECT_EQ(read_text(folder_ / "save" / "config.json"), earlier_text_);
      break;
  }
  if (scenario_.sheet == SheetSource::google) {
    if (scenario_.token == TokenFile::absent) {
      EXPECT_FALSE(fs::exists(folder_ / "token.json"));
    } else if (scenario_.token == TokenFile::fifo) {
      EXPECT_TRUE(fs::is_fifo(folder_ / "token.json"));
    } else if (scenario_.token != TokenFile::refreshable) {
      EXPECT_EQ(read_text(folder_ / "token.json"), token_text_);
    } else {
      // Refreshed: rewritten whole, with the new access token.
      const auto stored = nlohmann::json::parse(read_text(folder_ / "token.json"));
      EXPECT_EQ(stored.value("token", ""), FakeGoogle::kRefreshedAccessToken);
    }
  }
}

ArrangedCase::ArrangedCase(const FaultCase& c, const RunFolder& folder) : case_(c) {
  if (c.needs_clean) {
    write_text(folder / "clean.csv", to_csv(every_section_grid()));
    clean_ = clean_run(folder / "clean.csv", folder / "clean-router.log");
    fs::remove(folder / "clean.csv");
    fs::remove(folder / "clean-router.log");
  }
  context_.clean = clean_ ? &*clean_ : nullptr;
  c.arrange(scenario_, context_);
}

Expected ArrangedCase::expected_of(const FaultRig& rig) {
  context_.save_path = rig.save_path();
  return case_.expect(context_);
}

bool left_partly_configured(const FaultRig& rig) {
  const std::vector<std::string> received = rig.router_requests();
  // The dump read before the clearing comes before "sys atcd"; the export's after it.
  const auto cleared = std::find(received.begin(), received.end(), "sys atcd");
  return cleared != received.end() &&
         std::find(cleared, received.end(), "zycli cfgdump romd") == received.end();
}

void expect_fault_end(const Expected& expected, RunOutcome outcome, const std::string& message_pane,
                      const std::vector<std::string>& transcripts, const FaultRig& rig) {
  EXPECT_EQ(static_cast<int>(outcome), static_cast<int>(expected.outcome));
  const std::vector<std::string> received = rig.router_requests();
  // A run that has cleared the router and not saved its last section says so after its end.
  std::string pane = message_pane;
  const std::string partly = std::string(kPartlyConfigured) + "\n";
  if (left_partly_configured(rig)) {
    EXPECT_TRUE(pane.ends_with(partly)) << pane;
    if (pane.ends_with(partly)) pane.resize(pane.size() - partly.size());
  } else {
    EXPECT_THAT(pane, Not(HasSubstr(kPartlyConfigured)));
  }
  EXPECT_TRUE(ends_with_entry(pane, expected.head, expected.tail));
  EXPECT_THAT(message_pane, Not(HasSubstr("Successfully finished")));

  // Nothing was sent after the request that failed.
  if (expected.last_request.empty()) {
    EXPECT_THAT(received, ::testing::IsEmpty());
  } else {
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), expected.last_request);
    if (expected.received) {
      EXPECT_EQ(received, *expected.received);
    }
  }

  // A refused connection shows the SSH client's own text, as the transcript noted it.
  if (expected.outcome == RunOutcome::connect_failed) {
    ASSERT_EQ(transcripts.size(), 1u);
    const std::string note = "connect failed: ";
    const std::size_t at = transcripts[0].find(note);
    ASSERT_NE(at, std::string::npos) << transcripts[0];
    const std::size_t end = transcripts[0].find('\n', at);
    const std::string client_text = transcripts[0].substr(at + note.size(), end - at - note.size());
    EXPECT_FALSE(client_text.empty());
    EXPECT_TRUE(ends_with_entry(message_pane, "An error occurred: " + client_text, ""));
  }

  rig.expect_files_unharmed();
}

}  // namespace cpe::testing
