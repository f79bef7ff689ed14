// cpe-configure: the headless front end (preview, run, batch).
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/commands.h"
#include "cli/display_stream.h"
#include "secrets/secret_memory.h"

int main(int argc, char** argv) {
  // Before any password is read: a core dump of a run would hold it.
  if (!cpe::keep_out_of_core_dumps()) {
    std::cerr << "cpe-configure: warning: core dumps could not be switched off\n";
  }
  CLI::App app{
      "Configures a Zyxel router from a customer configuration sheet, or previews the run."};
  app.require_subcommand(1);

  cpe::PreviewArgs preview;
  auto* p = app.add_subcommand("preview",
                               "Run a whole configuration against the built-in router "
                               "emulator, without pacing, and show what it sends");
  p->add_option("--practice", preview.practice, "Template version: V4 or V3")->required();
  p->add_option("--device", preview.device, "AX7501, EX5601-T0 or WX5600")->required();
  p->add_option("--sheet", preview.sheet, "A CSV file, or a Google Sheets address or id")
      ->required();
  p->add_option("--page", preview.page, "Sheet page (Google Sheets)")->capture_default_str();
  p->add_option("--interfaces", preview.interfaces,
                "WAN interfaces the router lists, comma-separated (empty: none)");
  p->add_flag("--accept-all", preview.accept_all, "Answer every command as accepted");
  p->add_option("--print", preview.print, "Print only: commands, log or message")
      ->check(CLI::IsMember({"commands", "log", "message"}));
  p->add_option("--romd", preview.romd, "File the router answers to the dump command");
  p->add_flag("--privileges", preview.privileges, "Tick the access privileges box");
  p->add_option("--save", preview.save, "Where the dump is saved (none: dialog cancelled)");
  p->add_flag("--explain", preview.explain,
              "The sheet cells under each command, refusal and warning (not with --print)");
  p->add_flag("--verbose", preview.verbose, "Diagnostic lines on standard error");

  cpe::CheckArgs check;
  auto* c = app.add_subcommand("check",
                               "Check a sheet without a router: every command it gives, with the "
                               "cells it came from, its problems and warnings");
  c->add_option("--practice", check.practice, "Template version: V4 or V3")->required();
  c->add_option("--device", check.device, "AX7501, EX5601-T0 or WX5600")->required();
  c->add_option("--sheet", check.sheet, "A CSV file, or a Google Sheets address or id")->required();
  c->add_option("--page", check.page, "Sheet page (Google Sheets)")->capture_default_str();
  c->add_option("--format", check.format, "text or json")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();

  cpe::RouterRunArgs run;
  auto* r = app.add_subcommand("run", "Configure a router over SSH");
  r->add_option("--practice", run.practice, "Template version: V4 or V3")->required();
  r->add_option("--device", run.device, "AX7501, EX5601-T0 or WX5600")->required();
  r->add_option("--router", run.router, "Router address")->required();
  r->add_option("--port", run.port, "SSH port")->capture_default_str();
  r->add_option("--user", run.user, "SSH user")->capture_default_str();
  r->add_option("--sheet", run.sheet, "Google Sheets address or id, or a CSV file")->required();
  r->add_option("--page", run.page, "Sheet page")->capture_default_str();
  r->add_option("--save", run.save, "Where the cleaned dump is saved");
  r->add_flag("--privileges", run.privileges, "Inject the access privileges into the dump");
  auto* env = r->add_option("--password-env", run.password_env,
                            "Environment variable that holds the router password");
  r->add_option("--password-file", run.password_file, "File whose first line is the password")
      ->excludes(env);
  r->add_option("--host-key", run.host_key,
                "The router's host key fingerprint (SHA256:...); any other key is refused");
  r->add_flag("--verbose", run.verbose, "Diagnostic lines on standard error");
  r->add_flag("--force", run.force,
              "Clear and configure the router even when the sheet check finds problems");

  cpe::BatchArgs batch;
  auto* b = app.add_subcommand("batch", "One run per line of a jobs file");
  b->add_option("jobs", batch.jobs_file, "Jobs file (CSV)")->required();
  b->add_option("--parallel", batch.parallel, "Runs at the same time")
      ->check(CLI::Range(1, 256))
      ->capture_default_str();
  b->add_option("--report", batch.report, "JSON report of every job");
  b->add_flag("--verbose", batch.verbose, "Diagnostic lines on standard error");
  b->add_flag("--force", batch.force,
              "Clear and configure each router even when the sheet check finds problems");

  CLI11_PARSE(app, argc, argv);
  // Error texts and diagnostics carry router answers and sheet values: never raw to a terminal.
  cpe::DisplayStream err(std::cerr);
  if (p->parsed()) return cpe::preview_command(preview, std::cout, err);
  if (r->parsed()) return cpe::run_command(run, std::cout, err);
  if (c->parsed()) return cpe::check_command(check, std::cout, err);
  return cpe::batch_command(batch, std::cout, err);
}
