// Where each section's values lie in the sheet and which translators turn them into commands,
// for the three layouts (generic V4, generic V3, WX 5600 with V3), and the default prefix that
// each section text starts from. Which model reads which layout is its row in kDeviceProfiles
// (core/models.h).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/translator.h"

namespace cpe {

// One section's rows: grid row indices [start, end), the comment rows among them, and the
// translator list that consumes their values.
struct SectionLayout {
  int start = 0;
  int end = 0;
  std::vector<int> comment_rows;
  TranslatorList functions;
};

// Keyed by the section's layout prefix ("wan", "homenet", "seclog", "accp", ...).
using LayoutMap = std::map<std::string, SectionLayout, std::less<>>;

const LayoutMap& generic_v4_layout();
const LayoutMap& generic_v3_layout();
// Only the sections that a WX 5600 run reads.
const LayoutMap& wx5600_v3_layout();

// Section key ("wan", "home networking", ...) to section text.
using Sections = std::map<std::string, std::string, std::less<>>;

// The 14 sections with their default prefixes, as every run starts them.
Sections make_sections();

}  // namespace cpe
