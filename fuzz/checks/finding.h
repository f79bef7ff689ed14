// What a fuzz check hands back: nothing when every invariant held for the input, or the text of
// the first one that broke. The fuzz targets abort on a finding (so libFuzzer keeps the input);
// the regression test fails with it.
#pragma once

#include <optional>
#include <string>

namespace cpe::fuzz {

using Finding = std::optional<std::string>;

}  // namespace cpe::fuzz
