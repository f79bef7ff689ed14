// What went wrong in a run that still ran to its end, counted by kind. A run with any of them
// has not configured the router exactly as the sheet says, and must not be reported as a plain
// success.
#pragma once

namespace cpe {

struct RunProblems {
  int refused = 0;              // commands not sent (too long, unsafe, option inside a value)
  int rejected = 0;             // commands whose answer was not the router's normal one
  int saves_not_confirmed = 0;  // ROM-D saves whose answer told of a failure or error
  int index_errors = 0;         // section texts cut short, so some settings were not sent
  // What the check before clearing found when it stopped the run (nothing else is then counted).
  int sheet_check = 0;

  int total() const {
    return refused + rejected + saves_not_confirmed + index_errors + sheet_check;
  }
  RunProblems& operator+=(const RunProblems& other) {
    refused += other.refused;
    rejected += other.rejected;
    saves_not_confirmed += other.saves_not_confirmed;
    index_errors += other.index_errors;
    sheet_check += other.sheet_check;
    return *this;
  }
  friend bool operator==(const RunProblems&, const RunProblems&) = default;
};

}  // namespace cpe
