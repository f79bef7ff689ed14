// Where each section's values lie in the sheet and which translators turn them into commands, as
// data: the generic V4 and V3 layouts and the WX 5600's V3 layout. Which model reads which is its
// row of kDeviceProfiles (core/models.h); a model whose layout differs in a few sections writes
// it there as one of these with those sections changed (`SectionLayouts::with`). The run copies
// the chosen layout into its LayoutMap. The default prefix that each section text starts from is
// here too.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/cfg_sections/cfg_acl.h"
#include "core/cfg_sections/cfg_acs.h"
#include "core/cfg_sections/cfg_broadband.h"
#include "core/cfg_sections/cfg_home_networking.h"
#include "core/cfg_sections/cfg_ntp.h"
#include "core/cfg_sections/cfg_sec.h"
#include "core/cfg_sections/cfg_syseclog.h"
#include "core/cfg_sections/cfg_voip.h"
#include "core/cfg_sections/cfg_wan.h"
#include "core/translator.h"

namespace cpe {

// One section's rows as the run reads them: grid row indices [start, end), the comment rows among
// them, and the translator list that consumes their values.
struct SectionLayout {
  int start = 0;
  int end = 0;
  std::vector<int> comment_rows;
  TranslatorList functions;
};

// Keyed by the section's layout prefix ("wan", "homenet", "seclog", "accp", ...).
using LayoutMap = std::map<std::string, SectionLayout, std::less<>>;

// Never defined and not constexpr: the layout data below reach it only when they ask for more
// than they hold, which then does not compile.
void layout_data_out_of_bounds();

// The comment rows of a section as a layout names them: no section has more than four.
struct CommentRows {
  std::array<int, 4> rows{};
  std::size_t count = 0;

  constexpr CommentRows() = default;
  consteval CommentRows(std::initializer_list<int> list) {
    if (list.size() > rows.size()) layout_data_out_of_bounds();
    for (const int row : list) rows[count++] = row;
  }
  constexpr const int* begin() const { return rows.data(); }
  constexpr const int* end() const { return rows.data() + count; }
  // Slots past `count` are always 0, so comparing all of them compares the rows named.
  constexpr bool operator==(const CommentRows&) const = default;
};

// Which translators read a section: the first `count` of a translator list, so that a layout that
// reads fewer rows than a list has translators takes only as many ("the home networking list,
// first two"). No list: the empty list.
struct TranslatorPick {
  TranslatorList (*list)() = nullptr;
  std::size_t count = std::numeric_limits<std::size_t>::max();

  TranslatorList translators() const;
  constexpr bool operator==(const TranslatorPick&) const = default;
};

// One section of a layout.
struct SectionRows {
  std::string_view prefix;
  int start = 0;
  int end = 0;
  CommentRows comment_rows = {};
  TranslatorPick functions = {};

  constexpr bool operator==(const SectionRows&) const = default;
};

// A whole layout as data: its sections in the order written, each prefix once.
class SectionLayouts {
 public:
  static constexpr std::size_t kCapacity = 24;

  constexpr SectionLayouts() = default;
  consteval SectionLayouts(std::initializer_list<SectionRows> sections) {
    for (const SectionRows& section : sections) put(section);
  }

  // This layout with `section` in place of the section of its prefix (added when it has none).
  consteval SectionLayouts with(SectionRows section) const {
    SectionLayouts changed = *this;
    changed.put(section);
    return changed;
  }
  // This layout without the section of `prefix`.
  consteval SectionLayouts without(std::string_view prefix) const {
    SectionLayouts changed;
    for (const SectionRows& section : *this) {
      if (section.prefix != prefix) changed.put(section);
    }
    return changed;
  }

  constexpr const SectionRows* find(std::string_view prefix) const {
    for (const SectionRows& section : *this) {
      if (section.prefix == prefix) return &section;
    }
    return nullptr;
  }
  constexpr const SectionRows* begin() const { return sections_.data(); }
  constexpr const SectionRows* end() const { return sections_.data() + count_; }
  constexpr std::size_t size() const { return count_; }
  // Slots past the sections named always hold an empty SectionRows.
  constexpr bool operator==(const SectionLayouts&) const = default;

 private:
  consteval void put(const SectionRows& section) {
    for (std::size_t i = 0; i < count_; ++i) {
      if (sections_[i].prefix == section.prefix) {
        sections_[i] = section;
        return;
      }
    }
    if (count_ == kCapacity) layout_data_out_of_bounds();
    sections_[count_++] = section;
  }

  std::array<SectionRows, kCapacity> sections_{};
  std::size_t count_ = 0;
};

// The layout as the run holds it: comment rows as lists, translator lists picked.
LayoutMap layout_map(const SectionLayouts& layout);

// clang-format off
// "Best Practice V4", every device model.
inline constexpr SectionLayouts kGenericV4Layout = {
    // prefix   start end  comment rows  translator list
    {"wan",     3,   12,  {3, 5, 6},    {&cfg_broadband::wan_set_functions4}},
    {"mgmt",    13,  23,  {13, 15, 16}, {&cfg_broadband::wan_add_functions4}},
    {"iptv",    24,  34,  {24, 26, 27}, {&cfg_broadband::wan_add_functions4}},
    {"bridge",  35,  38,  {35, 36},     {&cfg_broadband::wan_add_bridge4}},
    {"wanvoip", 39,  49,  {39, 41, 42}, {&cfg_broadband::wan_add_functions4}},
    {"homenet", 50,  56,  {},           {&cfg_home_networking::home_networking_functions4}},
    {"wifi",    57,  67,  {58},         {&cfg_wan::wifi_functions4}},
    {"wifi5",   67,  72,  {},           {&cfg_wan::wifi5_functions4}},
    {"sec",     73,  75,  {},           {&cfg_sec::security_functions4}},
    {"voip",    76,  87,  {86},         {&cfg_voip::voip_functions4}},
    {"aclsp",   90,  99,  {98},         {&cfg_acl::sp_mgmt_functions4}},
    {"acl",     100, 107, {},           {&cfg_acl::acl_functions4}},
    {"acs",     107, 113, {110, 112},   {&cfg_acs::acs_functions4}},
    {"ntp",     114, 115, {},           {&cfg_ntp::ntp_functions4}},
    {"log",     116, 128, {},           {&cfg_syseclog::log_functions4}},
    {"seclog",  130, 134, {},           {}},  // continues the log list
    {"accp",    136, 186, {},           {}},  // read by the dump export
};

// "Best Practice V3" as the generic models read it.
inline constexpr SectionLayouts kGenericV3Layout = {
    // prefix   start end  comment rows  translator list
    {"wan",     3,   10,  {3, 5, 6},    {&cfg_broadband::wan_set_functions3}},
    {"mgmt",    11,  18,  {11, 13, 14}, {&cfg_broadband::wan_add_functions3}},
    {"iptv",    19,  26,  {19, 21, 22}, {&cfg_broadband::wan_add_functions3}},
    {"bridge",  27,  34,  {27, 29, 30}, {&cfg_broadband::wan_add_functions3}},
    {"wanvoip", 35,  42,  {35, 37, 38}, {&cfg_broadband::wan_add_functions3}},
    {"homenet", 43,  48,  {},           {&cfg_home_networking::home_networking_functions3}},
    {"wifi",    49,  57,  {50},         {&cfg_wan::wifi_functions3}},
    {"wifi5",   57,  61,  {},           {&cfg_wan::wifi5_functions3}},
    {"sec",     62,  64,  {},           {&cfg_sec::security_functions3}},
    {"voip",    65,  76,  {73},         {&cfg_voip::voip_functions3}},
    {"aclsp",   79,  88,  {87},         {&cfg_acl::sp_mgmt_functions3}},
    {"acl",     89,  96,  {},           {&cfg_acl::acl_functions3}},
    {"acs",     96,  102, {99, 101},    {&cfg_acs::acs_functions3}},
    {"ntp",     103, 104, {},           {&cfg_ntp::ntp_functions3}},
    {"log",     106, 117, {},           {&cfg_syseclog::log_functions3}},
    {"seclog",  119, 123, {},           {}},  // continues the log list
    {"accp",    125, 175, {},           {}},  // read by the dump export
};

// "Best Practice V3" as the WX 5600 reads it: only the sections that a run reads for it (Broadband
// WAN, MGMT, IPTV, Bridge, WAN VoIP, Security, NTP and Log are skipped).
inline constexpr SectionLayouts kWx5600V3Layout = {
    // prefix   start end  comment rows  translator list
    {"homenet", 43,   44,  {},           {&cfg_home_networking::home_networking_functions5600}},
    {"wifi",    49,   57,  {50},         {&cfg_wan::wifi_functions3}},
    {"wifi5",   57,   61,  {},           {&cfg_wan::wifi5_functions3}},
    {"voip",    0,    0},  // its gate still reads grid row 0
    {"aclsp",   0,    0},
    {"acl",     89,   96,  {},           {&cfg_acl::acl_functions4_5600}},
    {"acs",     96,   102, {99, 101},    {&cfg_acs::acs_functions4_5600}},
    {"accp",    136,  186},  // read by the dump export
};
// clang-format on

// Section key ("wan", "home networking", ...) to section text.
using Sections = std::map<std::string, std::string, std::less<>>;

// The 14 sections with their default prefixes, as every run starts them.
Sections make_sections();

}  // namespace cpe
