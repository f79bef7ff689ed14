// The one table of the ranges a number of the settings may take, shared by settings.json and the
// command-line options that stand for the same setting, so that a file can never ask for what the
// option would refuse (a time-out of three centuries, pacing a billion times faster).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cpe {

struct NumberRange {
  std::string_view key;  // the settings.json key
  double low = 0;
  double high = 0;
  std::string_view what;  // "a number of seconds from 0 (no limit) to 86400", for the texts
};

inline constexpr NumberRange kConnectTimeoutRange{"connect_timeout_s", 0, 86400,
                                                  "a number of seconds from 0 (no limit) to 86400"};
inline constexpr NumberRange kAnswerTimeoutRange{"answer_timeout_s", 0, 86400,
                                                 "a number of seconds from 0 (no limit) to 86400"};
// 1 keeps the router's pacing; 0 only for tests and previews; 100 is already a run of days.
inline constexpr NumberRange kPaceScaleRange{
    "pace_scale", 0, 100, "a number from 0 (no pauses) to 100 (1: the router's pacing)"};
// The browser consent: at least a second, at most a day.
inline constexpr NumberRange kOauthWaitRange{"oauth_wait_timeout_s", 1, 86400,
                                             "a number of seconds from 1 to 86400"};

inline constexpr NumberRange kNumberRanges[] = {kConnectTimeoutRange, kAnswerTimeoutRange,
                                                kPaceScaleRange, kOauthWaitRange};

// True when `value` lies within `range`, both bounds included (NaN never does).
bool in_range(const NumberRange& range, double value);

// `text` read whole as a decimal number within `range` (as an option gives it), else nullopt.
std::optional<double> number_in_range(const NumberRange& range, std::string_view text);

// The error text of an option's value outside `range`: "\"TEXT\" is not " and the range.
std::string option_range_problem(const NumberRange& range, std::string_view text);

}  // namespace cpe
