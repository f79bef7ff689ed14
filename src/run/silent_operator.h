// An operator that shows nothing and answers every question no: for runs nobody watches (the
// sheet check in memory, benchmarks), whose findings come from elsewhere.
#pragma once

#include <string>

#include "ports/ports.h"

namespace cpe {

class SilentOperator : public Operator {
 public:
  void insert_message(Pane, const std::string&) override {}
  bool is_checked_usergroup() override { return false; }
  std::string get_save_path() override { return {}; }
  void progress(int, int, const std::string&) override {}
  bool go_on_despite_sheet_problems(const std::string&) override { return false; }
};

}  // namespace cpe
