#include "history/git_support.h"

namespace cpe::git {

std::string last_error(const std::string& fallback) {
  const git_error* error = git_error_last();
  if (error == nullptr || error->message == nullptr || *error->message == '\0') return fallback;
  return error->message;
}

void check(int code, const std::string& what) {
  if (code < 0) throw HistoryError(what + ": " + last_error());
}

}  // namespace cpe::git
