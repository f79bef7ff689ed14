#include "run/section_sequence.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/layouts.h"
#include "core/models.h"
#include "support/fake_ports.h"
#include "support/run_target_of.h"

namespace cpe {
namespace {

using testing::Events;

// A section text cut short by an index error is shown and counted, not only written on the
// console: some of the sheet's settings did not reach the router.
TEST(ConfigureSections, IndexErrorIsShownInTheMessagePaneAndCounted) {
  Events events;
  testing::FakeDevice device(events);
  testing::FakeOperator op(events);
  testing::FakePacer pacer(events);
  std::ostringstream console;
  DeviceContext ctx{device, op, pacer, console};
  RunState state;
  choose_layout(target_of(kBestPracticeV4, kZyxelAX7501), state);
  // One row fewer than the home networking translators take.
  state.traversal_dict["homenet"].end -= 1;
  Grid grid(200);
  for (auto& row : grid) row = {"", "", "", "", "TRUE", ""};

  RunInputs inputs;
  inputs.target = target_of(kBestPracticeV4, kZyxelAX7501);
  configure_sections(inputs, grid, state, ctx);

  const std::string warning(kIndexErrorWarning);
  EXPECT_EQ(warning,
            "WARNING: Index error in set section! Some settings of this section were not sent.");
  EXPECT_EQ(std::count(events.begin(), events.end(), "msg " + warning), 1);
  EXPECT_EQ(ctx.problems.index_errors, 1);
  EXPECT_NE(console.str().find("Index error in set section!\n"), std::string::npos);
  // Shown when the home networking text is assembled, before any of its commands is sent.
  const auto heading = std::find(events.begin(), events.end(),
                                 "log ***** ***** ***** Applying changes to Home Networking ***** "
                                 "***** ***** ");
  const auto shown = std::find(events.begin(), events.end(), "msg " + warning);
  const auto first_lan = std::find_if(events.begin(), events.end(), [](const std::string& e) {
    return e.starts_with("exec cfg lan edit");
  });
  ASSERT_NE(heading, events.end());
  EXPECT_LT(heading, shown);
  EXPECT_LT(shown, first_lan);
}

}  // namespace
}  // namespace cpe
