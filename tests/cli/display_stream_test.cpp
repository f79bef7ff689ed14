#include "cli/display_stream.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cpe {
namespace {

TEST(DisplayStream, EscapesWhatPassesThroughLineByLine) {
  std::ostringstream target;
  {
    DisplayStream err(target);
    err << "cpe-configure run: the router answered \x1b]52;c;aGk=\x07" << '\n';
    EXPECT_EQ(target.str(), "cpe-configure run: the router answered \\x1b]52;c;aGk=\\x07\n");
    // A letter cut by a flush is written whole once its end arrives.
    err << "Caf\xc3" << std::flush;
    err << "\xa9\n";
    err << "tail \x1b";
  }
  EXPECT_EQ(target.str(),
            "cpe-configure run: the router answered \\x1b]52;c;aGk=\\x07\nCaf\xc3\xa9\ntail \\x1b");
}

}  // namespace
}  // namespace cpe
