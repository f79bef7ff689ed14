#include "run/section_sequence.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "core/extraction.h"
#include "core/grid.h"
#include "core/layouts.h"
#include "core/models.h"
#include "core/provenance.h"
#include "core/section_text.h"
#include "core/text_forms.h"

namespace cpe {
namespace {

// Tells the explanation, however apply_section ends, that the section text it reads is done with.
class SectionSent {
 public:
  explicit SectionSent(RunExplanation& explanation) : explanation_(explanation) {}
  SectionSent(const SectionSent&) = delete;
  SectionSent& operator=(const SectionSent&) = delete;
  ~SectionSent() { explanation_.section_sent(); }

 private:
  RunExplanation& explanation_;
};

bool is_not_applicable(std::string_view gate) { return text::cleaned(gate) == "n/a"; }

// A section's values and, when the run is explained, the cells each came from.
struct Extracted {
  ValueList values;
  ValueSources sources;
  void append(const Extracted& more) {
    values.insert(values.end(), more.values.begin(), more.values.end());
    sources.insert(sources.end(), more.sources.begin(), more.sources.end());
  }
};

// The sections of one connected run, in their fixed order.
class SectionSequence {
 public:
  SectionSequence(const RunInputs& inputs, const Grid& grid, RunState& state, DeviceContext& ctx)
      : inputs_(inputs), grid_(grid), state_(state), ctx_(ctx), sections_(make_sections()) {}

  void configure_all() {
    const DeviceProfile& device = *inputs_.target.device;
    const bool applicable = device.broadband;

    step(1);
    if (applicable) {
      state_.broadband.existing_interfaces = get_interfaces(ctx_);
      broadband_section("wan", "wan", "ETHWAN",
                        "***** ***** ***** Applying changes to Broadband WAN: ***** ***** *****");
    } else {
      log("Nothing to configure for Broadband WAN, moving on ... ");
    }

    step(2);
    gated_broadband_section(applicable, "mgmt", "MGMT",
                            "Nothing to configure for MGMT, moving on ...");
    step(3);
    gated_broadband_section(applicable, "iptv", "IPTV",
                            "Nothing to configure for IPTV, moving on ... ");
    step(4);
    gated_broadband_section(applicable, "bridge", "BRIDGE",
                            "Nothing to configure for Bridge, moving on ... ");

    step(5);
    if (device.wan_voip_skipped.empty()) {
      wan_voip_section();
    } else {
      log(std::string(device.wan_voip_skipped));
    }
    save();

    step(6);
    log("***** ***** ***** Applying changes to Home Networking ***** ***** ***** ");
    extract_assemble_send("homenet", "home networking");
    drain(state_.home_networking.warnings);
    save();

    step(7);
    wifi_section();

    step(8);
    if (device.security_skipped.empty()) {
      log("***** ***** ***** Applying chages to Security Settings ***** ***** ***** ");
      extract_assemble_send("sec", "security");
    } else {
      log(std::string(device.security_skipped));
    }
    save();

    step(9);
    voip_section();
    save();

    step(10);
    acl_section();

    step(11);
    {
      const Extracted values = extract("acs");
      log("***** ***** ***** Setting up ACS: ***** ***** ***** ");
      ctx_.pacer.pause(kCommandPause);
      assemble("acs", values, "acs");
      send("acs");
      save();
    }

    step(12);
    if (device.ntp) {
      const Extracted values = extract("ntp");
      log("***** ***** ***** Setting up NTP ***** ***** *****");
      ctx_.pacer.pause(kCommandPause);
      assemble("ntp", values, "ntp");
      send("ntp");
      drain(state_.ntp.warnings);
    }
    save();

    step(13);
    if (device.log_skipped.empty()) {
      log_section();
    } else {
      message(std::string(device.log_skipped));
    }
    save();
  }

 private:
  // Section `number` (from 1) of kRunSectionTitles.
  void step(int number) {
    const std::string title(kRunSectionTitles.at(static_cast<std::size_t>(number - 1)));
    if (ctx_.explain != nullptr) ctx_.explain->begin_section(title);
    ctx_.op.progress(number, kRunSections, title);
  }
  void log(const std::string& text) { ctx_.op.insert_message(Pane::log, text); }
  void message(const std::string& text) { ctx_.op.insert_message(Pane::message, text); }
  void save() { save_romd(ctx_); }

  const SectionLayout& layout(std::string_view prefix) const {
    const auto it = state_.traversal_dict.find(prefix);
    if (it == state_.traversal_dict.end()) {
      throw std::logic_error("the layout has no rows for section " + std::string(prefix));
    }
    return it->second;
  }

  std::string gate_cell(std::string_view prefix) const {
    return cell_text(grid_, layout(prefix).start, kColumnE);
  }

  Extracted extract(std::string_view prefix, std::string_view comments_of = {}) {
    const SectionLayout& rows = layout(prefix);
    const SectionLayout& comments = layout(comments_of.empty() ? prefix : comments_of);
    Extracted extracted{
        assign_customer_config(rows.start, rows.end, 1, grid_, comments.comment_rows, ctx_.console),
        {}};
    if (ctx_.explain != nullptr) {
      extracted.sources =
          customer_config_sources(rows.start, rows.end, 1, grid_, comments.comment_rows);
    }
    return extracted;
  }

  void assemble(const std::string& key, const Extracted& values, std::string_view prefix) {
    SectionTrace trace;
    trace.with_fates = ctx_.explain != nullptr && ctx_.explain->wants_value_fates();
    sections_[key] = set_section(sections_[key], values.values, layout(prefix).functions, state_,
                                 ctx_.console, &trace);
    if (ctx_.explain != nullptr) {
      ctx_.explain->assembled(key, values.sources, trace, kIndexErrorWarning);
    }
    if (trace.cut_at) {
      // The console line alone is easy to miss, and some of the sheet's settings were not sent.
      message(std::string(kIndexErrorWarning));
      ++ctx_.problems.index_errors;
    }
  }

  void send(const std::string& key) {
    if (ctx_.explain == nullptr) {
      apply_section(sections_[key], ctx_);
      return;
    }
    // The explanation reads the section text while its commands are sent, and not after.
    ctx_.explain->sending(key, sections_[key]);
    const SectionSent sent(*ctx_.explain);
    apply_section(sections_[key], ctx_);
  }

  void extract_assemble_send(std::string_view prefix, const std::string& key) {
    const Extracted values = extract(prefix);
    assemble(key, values, prefix);
    send(key);
  }

  void drain(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) message(warning);
  }

  void drain_broadband_warnings() {
    drain(state_.broadband.warnings);
    state_.broadband.warnings.clear();
  }

  void broadband_section(std::string_view prefix, const std::string& key,
                         const std::string& default_interface, const std::string& heading) {
    state_.broadband.current_default_interface = default_interface;
    const Extracted values = extract(prefix);
    assemble(key, values, prefix);
    if (!heading.empty()) log(heading);
    send(key);
    drain_broadband_warnings();
    save();
  }

  void gated_broadband_section(bool applicable, const std::string& prefix,
                               const std::string& default_interface, const std::string& skipped) {
    if (applicable && !is_not_applicable(gate_cell(prefix))) {
      broadband_section(prefix, prefix, default_interface, "");
    } else {
      log(skipped);
    }
  }

  void wan_voip_section() {
    const std::string gate = gate_cell("wanvoip");
    if (text::lower(gate) == "false" || is_not_applicable(gate)) {
      // Switched off, unless the comment still names something to configure.
      if (cell_text(grid_, layout("wanvoip").start, kColumnF).empty()) return;
    }
    // The section names its own default interface, as the other broadband sections do.
    state_.broadband.current_default_interface = "VOIP";
    extract_assemble_send("wanvoip", "wanvoip");
    drain_broadband_warnings();
  }

  void wifi_section() {
    log("***** ***** ***** Applying changes to WiFi ***** ***** ***** ");
    const Extracted values24 = extract("wifi");
    const Extracted values5 = extract("wifi5");
    ctx_.pacer.pause(kCommandPause);
    assemble("wifi", values24, "wifi");
    assemble("wifi5", values5, "wifi5");
    send("wifi");
    send("wifi5");
    drain(state_.wifi.warnings);
    save();
  }

  void voip_section() {
    const std::string gate = text::cleaned(gate_cell("voip"));
    if (gate == "zyxeldefault" || gate == "zyxeldefault/notconfigured" || gate == "n/a") {
      log("VoIP settings not configured, skipping this part.");
      return;
    }
    log("***** ***** ***** Applying changes to VoIP ***** ***** *****");
    const SectionLayout& rows = layout("voip");
    Extracted values{assign_customer_config_when_comment_nextline(rows.start, rows.end, 1, grid_,
                                                                  rows.comment_rows),
                     {}};
    if (ctx_.explain != nullptr) {
      values.sources = comment_nextline_sources(rows.start, rows.end, 1, grid_, rows.comment_rows);
    }
    assemble("voip", values, "voip");
    send("voip");
  }

  void acl_section() {
    const Extracted sp_values = extract("aclsp");
    log("***** ***** ***** Setting up ACL: SP- and Remote MGMT Services: ***** ***** ***** ");
    ctx_.pacer.pause(kCommandPause);
    assemble("acl", sp_values, "aclsp");
    save();
    const Extracted remote_values = extract("acl");
    ctx_.pacer.pause(kCommandPause);
    assemble("acl", remote_values, "acl");
    send("acl");
    save();
  }

  void log_section() {
    Extracted values = extract("log");
    log("***** ***** ***** Setting up System Log ***** ***** *****");
    ctx_.pacer.pause(kCommandPause);
    values.append(extract("seclog", "log"));
    assemble("log", values, "log");
    send("log");
  }

  const RunInputs& inputs_;
  const Grid& grid_;
  RunState& state_;
  DeviceContext& ctx_;
  Sections sections_;
};

}  // namespace

void configure_sections(const RunInputs& inputs, const Grid& grid, RunState& state,
                        DeviceContext& ctx) {
  SectionSequence(inputs, grid, state, ctx).configure_all();
}

}  // namespace cpe
