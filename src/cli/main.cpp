// cpe-configure: the headless front end (preview, check, run, batch, diff, history).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>

#include "cli/argument_hints.h"
#include "cli/commands.h"
#include "cli/default_report.h"
#include "cli/display_stream.h"
#include "core/models.h"
#include "files/atomic_write.h"
#include "secrets/secret_memory.h"

namespace {

// One rule for every subcommand, so a script can tell a bad argument from a failed run.
constexpr const char* kExitStatuses =
    "Exit status:\n"
    "  0    completed\n"
    "  1    a run that failed (batch: a job failed; history: the history could not be read\n"
    "       or pushed)\n"
    "  2    bad arguments or input found before a run starts (a missing or unreadable sheet,\n"
    "       save path, settings or jobs file): nothing was sent\n"
    "  3    connect failed (no connection, login refused, another host key)\n"
    "  4    the sheet page is empty\n"
    "  5    the sheet service answered with an HTTP error\n"
    "  6    stopped by Ctrl-C or SIGTERM, or a hang-up before the router was cleared (batch:\n"
    "       the jobs not yet started never connect)\n"
    "  7    completed with problems\n"
    "  8    stopped before clearing the router: the sheet check found problems\n"
    "  130  ended at once: Ctrl-C at the password prompt, or a second Ctrl-C during a run\n"
    "diff has a rule of its own:\n"
    "  0    the two dumps are the same (the ignored members left out)\n"
    "  1    they differ\n"
    "  2    bad input: a missing file, a file that is not a dump, a bad pointer, a RUN-ID\n"
    "       without the history\n"
    "\n"
    "\"cpe-configure help SUBCOMMAND\" prints a subcommand's options.";

// The words of every subcommand, for the hints after a refused command line.
std::vector<cpe::SubcommandWords> words_of(const CLI::App& app) {
  std::vector<cpe::SubcommandWords> words;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    cpe::SubcommandWords entry{sub->get_name(), {}, 0};
    for (const CLI::Option* option : sub->get_options()) {
      // As many words as the positional takes (diff: two).
      if (option->get_positional()) {
        entry.positionals += static_cast<std::size_t>(option->get_expected_max());
      }
      // A flag expects no value (its type size reads 1 like any option's).
      const bool flag = option->get_expected_max() == 0;
      for (const std::string& name : option->get_lnames()) {
        entry.options.push_back({"--" + name, !flag});
      }
      for (const std::string& name : option->get_snames()) {
        entry.options.push_back({"-" + name, !flag});
      }
    }
    words.push_back(std::move(entry));
  }
  return words;
}

// The parser's message (unless it would quote a word it did not expect, or the command line holds
// what may be a password), the position of every word it did not expect, the hints, and where to
// read more; exit status 2.
int refuse_arguments(const CLI::App& app, const CLI::ParseError& error,
                     const std::vector<std::string>& arguments, std::string& reason) {
  std::string subcommand;
  for (const CLI::App* sub : app.get_subcommands()) subcommand = sub->get_name();
  const std::string who = "cpe-configure" + (subcommand.empty() ? "" : " " + subcommand);
  const std::vector<cpe::SubcommandWords> words = words_of(app);
  const bool password_given = cpe::holds_password_option(arguments, words);
  const std::vector<std::size_t> unexpected = cpe::unexpected_arguments(arguments, words);
  const bool quotes_arguments = dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr;
  // For a report: the parser's words only where they are shown on the terminal too.
  reason = password_given || quotes_arguments
               ? "the command line was refused"
               : "the command line was refused: " + std::string(error.what());
  // A misspelt option (or ssh's -p) needs no more than its hint: the rest would only repeat it.
  if (!password_given && cpe::only_misspelt_options(arguments, words)) {
    for (const std::string& hint : cpe::argument_hints(arguments, words)) {
      std::cerr << who << ": " << hint << '\n';
    }
    return cpe::kUsageError;
  }
  if (!password_given && !quotes_arguments) std::cerr << who << ": " << error.what() << '\n';
  for (const std::size_t position : unexpected) {
    std::cerr << who << ": " << cpe::unexpected_argument_line(position) << '\n';
  }
  if (quotes_arguments && unexpected.empty()) {
    std::cerr << who << ": an argument was not expected; it is not shown\n";
  }
  for (const std::string& hint : cpe::argument_hints(arguments, words)) {
    std::cerr << who << ": " << hint << '\n';
  }
  std::cerr << "Run \"" << who << " --help\" for the options.\n";
  return cpe::kUsageError;
}

// --settings, --connect-timeout and --answer-timeout, for the subcommands that connect.
void add_settings_options(CLI::App* sub, cpe::SettingsArgs& settings) {
  const auto within = [](const cpe::NumberRange& range) {
    return CLI::Validator([&range](std::string& text) { return cpe::option_problem(range, text); },
                          "SECONDS");
  };
  sub->add_option("--settings", settings.path,
                  "Settings file to read instead of the settings folder's settings.json");
  sub->add_option("--connect-timeout", settings.connect_timeout_s,
                  "Seconds for each stage of connecting (0: no limit; default: the settings)")
      ->check(within(cpe::kConnectTimeoutRange));
  sub->add_option("--answer-timeout", settings.answer_timeout_s,
                  "Seconds to wait for each answer of the router (0: no limit; default: the "
                  "settings)")
      ->check(within(cpe::kAnswerTimeoutRange));
}

// `cpe-configure help [SUBCOMMAND]`: the help of the program or of one subcommand, as --help
// prints it. An argument that names no subcommand is not repeated: it may be anything.
int print_help(const CLI::App& app, const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments == std::vector<std::string>{"--help"} ||
      arguments == std::vector<std::string>{"-h"}) {
    std::cout << app.help();
    return 0;
  }
  const CLI::App* sub = nullptr;
  for (const CLI::App* candidate : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (candidate->get_name() == arguments.front()) sub = candidate;
  }
  if (sub == nullptr || arguments.size() > 1) {
    std::cerr << "cpe-configure help: argument " << (sub == nullptr ? 2 : 3)
              << " was not expected; it is not shown. Name one subcommand: preview, check, run, "
                 "batch, diff, history or help\n";
    return cpe::kUsageError;
  }
  std::cout << sub->help(app.get_name());
  return 0;
}

}  // namespace

namespace {

int run_main(int argc, char** argv) {
  // Before any password is read: a core dump of a run would hold it.
  if (!cpe::keep_out_of_core_dumps()) {
    std::cerr << "cpe-configure: warning: core dumps could not be switched off\n";
  }
  CLI::App app{
      "Configures a Zyxel router from a customer configuration sheet, or previews the run.",
      "cpe-configure"};
  app.require_subcommand(1);
  app.set_version_flag("-V,--version", std::string("cpe-configure ") + CPE_VERSION);
  app.footer(kExitStatuses);

  cpe::PreviewArgs preview;
  auto* p = app.add_subcommand("preview",
                               "Run a whole configuration against the built-in router "
                               "emulator, without pacing, and show what it sends");
  p->add_option("--practice", preview.practice, "Template version: V4 or V3")->required();
  p->add_option("--device", preview.device, cpe::device_short_names())->required();
  p->add_option("--sheet", preview.sheet,
                "A CSV file (-: standard input), or a Google Sheets address or id")
      ->required();
  auto* preview_page =
      p->add_option("--page", preview.page, "Sheet page (Google Sheets)")->capture_default_str();
  p->add_option("--interfaces", preview.interfaces,
                "WAN interfaces the router lists, comma-separated (empty: none)");
  p->add_flag("--accept-all", preview.accept_all, "Answer every command as accepted");
  auto* print = p->add_option("--print", preview.print, "Print only: commands, log or message")
                    ->check(CLI::IsMember({"commands", "log", "message"}));
  p->add_option("--romd", preview.romd, "File the router answers to the dump command");
  p->add_flag("--privileges", preview.privileges, "Inject the access privileges into the dump");
  p->add_option("--save", preview.save, "Where the dump is saved (none given: no dump is saved)");
  p->add_flag("--explain", preview.explain,
              "The sheet cells under each command, refusal and warning (not with --print)")
      ->excludes(print);
  auto* preview_verbose =
      p->add_flag("--verbose", preview.verbose, "Diagnostic lines on standard error");
  p->add_flag("--quiet", preview.quiet,
              "Only the outcome, the problems and what ended the run (not with --print, "
              "--explain or --verbose)")
      ->excludes(print)
      ->excludes("--explain")
      ->excludes(preview_verbose);

  cpe::CheckArgs check;
  auto* c = app.add_subcommand("check",
                               "Check a sheet without a router: every command it gives, with the "
                               "cells it came from, its problems and warnings");
  c->add_option("--practice", check.practice, "Template version: V4 or V3")->required();
  c->add_option("--device", check.device, cpe::device_short_names())->required();
  c->add_option("--sheet", check.sheet,
                "A CSV file (-: standard input), or a Google Sheets address or id")
      ->required();
  auto* check_page =
      c->add_option("--page", check.page, "Sheet page (Google Sheets)")->capture_default_str();
  c->add_option("--format", check.format, "text or json")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();

  cpe::RouterRunArgs run;
  auto* r = app.add_subcommand("run", "Configure a router over SSH");
  r->add_option("--practice", run.practice, "Template version: V4 or V3")->required();
  r->add_option("--device", run.device, cpe::device_short_names())->required();
  r->add_option("--router", run.router, "Router address")->required();
  r->add_option("--port", run.port, "SSH port")->capture_default_str();
  r->add_option("--user", run.user, "SSH user")->capture_default_str();
  r->add_option("--sheet", run.sheet,
                "Google Sheets address or id, or a CSV file (-: standard input)")
      ->required();
  auto* run_page =
      r->add_option("--page", run.page, "Sheet page (Google Sheets)")->capture_default_str();
  r->add_option("--save", run.save, "Where the cleaned dump is saved");
  r->add_flag("--privileges", run.privileges, "Inject the access privileges into the dump");
  auto* env = r->add_option("--password-env", run.password_env,
                            "Environment variable that holds the router password");
  r->add_option("--password-file", run.password_file,
                "File, pipe or FIFO whose first line is the password")
      ->excludes(env);
  r->add_flag("--allow-empty-password", run.allow_empty_password,
              "Log in with an empty password (else an empty one is refused)");
  r->add_option("--host-key", run.host_key,
                "The router's host key fingerprint (SHA256:...); any other key is refused");
  auto* run_verbose = r->add_flag("--verbose", run.verbose, "Diagnostic lines on standard error");
  r->add_flag("--quiet", run.quiet,
              "Only the outcome, the problems and what ended the run (not with --verbose)")
      ->excludes(run_verbose);
  r->add_flag("--force", run.force,
              "Clear and configure the router even when the sheet check finds problems");
  r->add_option("--report", run.report,
                "Write the run's result as JSON to this file (-: to standard output, the run's "
                "text then to standard error)");
  r->add_flag("--check", run.check,
              "Only check the sheet, as check does: connect to nothing, ask for no password, "
              "write no transcript, history or dump");
  add_settings_options(r, run.settings);

  cpe::BatchArgs batch;
  auto* b = app.add_subcommand("batch", "One run per line of a jobs file");
  b->add_option("jobs", batch.jobs_file, "Jobs file (CSV)")->required();
  b->add_option("--parallel", batch.parallel, "Runs at the same time")
      ->check(CLI::Range(1, 256))
      ->capture_default_str();
  b->add_option("--report", batch.report,
                "JSON report of every job (-: to standard output, the batch's text then to "
                "standard error)")
      ->capture_default_str();
  b->add_option("--failed-jobs", batch.failed_jobs,
                "Write the jobs that did not complete here, in the jobs-file format, to run them "
                "again");
  b->add_option("--retries", batch.retries,
                "Further attempts of a job after a connect failure or a lost connection")
      ->check(CLI::Range(0, 10))
      ->capture_default_str();
  auto* batch_verbose =
      b->add_flag("--verbose", batch.verbose, "Diagnostic lines on standard error");
  b->add_flag("--quiet", batch.quiet,
              "Only a line per job as it ends, and the summary (not with --verbose)")
      ->excludes(batch_verbose);
  b->add_flag("--check", batch.check,
              "Only check every job's sheet: a line per job, connect to nothing, read no password, "
              "write no transcript, history or dump (a report only with --report)");
  b->add_flag("--force", batch.force,
              "Clear and configure each router even when the sheet check finds problems");
  b->add_flag("--allow-empty-password", batch.allow_empty_password,
              "Log in with an empty password where a job's variable is empty (else the job's "
              "line is refused)");
  add_settings_options(b, batch.settings);

  cpe::DiffArgs diff;
  auto* d = app.add_subcommand("diff",
                               "Compare two dumps: every value changed, added or removed, by its "
                               "JSON Pointer path");
  d->add_option("before", diff.before,
                "The earlier dump: a file, or a RUN-ID (that run's dump read at the end)")
      ->required();
  d->add_option("after", diff.after,
                "The later dump, the same way (none: BEFORE is a RUN-ID, whose dumps before "
                "clearing and at the end are compared)");
  d->add_option("--ignore", diff.ignore,
                "Leave out the members at this JSON Pointer (* matches any one segment); "
                "repeatable, with the settings' diff_ignore")
      // One pointer per --ignore, so that the dumps may follow it.
      ->expected(1)
      ->allow_extra_args(false)
      ->take_all();
  d->add_option("--format", diff.format, "text or json")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  cpe::HistoryArgs history;
  auto* h = app.add_subcommand("history",
                               "The runs the history holds, newest first (history_dir); "
                               "\"history show RUN-ID\" one run, \"history push\" to "
                               "history_remote");
  h->add_option("action", history.action, "show RUN-ID, or push; none: list the runs")
      ->expected(0, 2)
      ->type_name("[show RUN-ID | push]");
  h->add_option("--router", history.router, "Only runs on this router (any way of writing it)");
  h->add_option("--host-key", history.host_key, "Only runs that met this host key (SHA256:...)");
  h->add_option("--sheet", history.sheet,
                "Only runs of sheets whose id, page or file name holds this");
  h->add_option("--serial", history.serial, "Only runs on the router with this serial number");
  h->add_option("--state", history.state,
                "Only runs that left the router untouched, \"partly configured\" or configured")
      ->check(CLI::IsMember({"untouched", "partly configured", "configured"}));
  h->add_option("--since", history.since, "Only runs from this day on (YYYY-MM-DD, UTC)");
  h->add_option("--until", history.until, "Only runs up to this day (YYYY-MM-DD, UTC)");
  h->add_option("--limit", history.limit, "At most this many runs, the newest")
      ->check(CLI::PositiveNumber);
  h->add_option("--format", history.format, "text or json (the run.json records as a list)")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  h->add_option("--settings", history.settings.path,
                "Settings file to read instead of the settings folder's settings.json");

  for (CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    sub->footer(kExitStatuses);
  }
  // Listed with the others; what it does is print_help's, before the parser sees the line.
  std::string help_topic;
  app.add_subcommand("help", "Print these options, or a subcommand's (help SUBCOMMAND)")
      ->add_option("subcommand", help_topic, "The subcommand whose options are printed");

  if (argc >= 2 && std::string_view(argv[1]) == "help") {
    return print_help(app, std::vector<std::string>(argv + 2, argv + argc));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and --version are parse "errors" of exit code 0.
    if (e.get_exit_code() == 0) return app.exit(e);
    std::string reason;
    const int status =
        refuse_arguments(app, e, std::vector<std::string>(argv + 1, argv + argc), reason);
    // The reports of a run or batch are written for this end too, so that no earlier one's is
    // taken for it. The parser may have stopped before it stored the options: their words as
    // given count.
    const auto given = [](const CLI::App* sub, const char* name) -> std::optional<std::string> {
      const CLI::Option* option = sub->get_option_no_throw(name);
      if (option == nullptr || option->count() == 0 || option->results().empty()) {
        return std::nullopt;
      }
      return option->results().back();
    };
    cpe::DisplayStream err(std::cerr);
    if (r->parsed()) {
      const auto report = given(r, "--report");
      if (!report) return status;
      run.report = *report;
      if (const auto settings = given(r, "--settings")) run.settings.path = *settings;
      run.refused_arguments = reason;
      cpe::run_command(run, std::cout, err);
      return status;
    }
    if (b->parsed()) {
      if (const auto report = given(b, "--report")) {
        batch.report = *report;
        batch.report_given = true;
      } else {
        try {
          batch.report = cpe::default_batch_report();
        } catch (const cpe::FileWriteError&) {
          // No folder for it: the refusal above is all there is to say.
          return status;
        }
      }
      if (const auto failed = given(b, "--failed-jobs")) batch.failed_jobs = *failed;
      if (const auto settings = given(b, "--settings")) batch.settings.path = *settings;
      if (const auto jobs = given(b, "jobs")) batch.jobs_file = *jobs;
      batch.refused_arguments = reason;
      cpe::batch_command(batch, std::cout, err);
    }
    return status;
  }
  // Error texts and diagnostics carry router answers and sheet values: never raw to a terminal.
  cpe::DisplayStream err(std::cerr);
  // Only a --page that was typed is refused with a CSV sheet: its default is no mistake.
  preview.page_given = preview_page->count() > 0;
  check.page_given = check_page->count() > 0;
  run.page_given = run_page->count() > 0;
  batch.report_given = b->get_option("--report")->count() > 0;

  if (p->parsed()) return cpe::preview_command(preview, std::cout, err);
  if (r->parsed()) return cpe::run_command(run, std::cout, err);
  if (c->parsed()) return cpe::check_command(check, std::cout, err);
  // RUN-IDs are looked up in the history the settings name.
  if (d->parsed()) return cpe::diff_command(diff, cpe::RunDumpLookup{}, std::cout, err);
  if (h->parsed()) return cpe::history_command(history, std::cout, err);
  if (b->get_option("--report")->count() == 0) {
    try {
      batch.report = cpe::default_batch_report();
    } catch (const cpe::FileWriteError& e) {
      err << "cpe-configure batch: no folder for the report: " << e.what()
          << "; no router was touched\n";
      return cpe::kUsageError;
    }
  }
  return cpe::batch_command(batch, std::cout, err);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run_main(argc, argv);
  } catch (const std::exception& e) {
    // Each command reports its own failures; this one happened around them (the arguments'
    // set-up, a stream): said, with the failure status, rather than an abort.
    std::cerr << "cpe-configure: " << e.what() << '\n';
    return 1;
  }
}
