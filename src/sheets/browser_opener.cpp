#include "sheets/browser_opener.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "sheets/child_environment.h"
#include "sheets/sheet_errors.h"

extern char** environ;

namespace cpe {

void open_in_browser(const std::string& url) {
  // Everything the child needs is prepared before fork(): a child of a threaded process may
  // only make async-signal-safe calls.
  std::string program = "xdg-open";
  std::string argument = url;
  char* const argv[] = {program.data(), argument.data(), nullptr};
  std::vector<std::string> environment = desktop_environment(environ);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const long max_descriptor = sysconf(_SC_OPEN_MAX);
  // The browser starts with the signals' defaults, not with what a run set for itself (broken
  // pipes ignored, its stop signals blocked for the thread that waits for them).
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigset_t no_signals;
  sigemptyset(&no_signals);

  // Fork twice so the browser's launcher is adopted by init and never left as a zombie.
  const pid_t child = fork();
  if (child < 0) {
    throw GoogleAuthError(std::string("cannot start the web browser: ") + std::strerror(errno));
  }
  if (child == 0) {
    const pid_t launcher = fork();
    if (launcher == 0) {
      sigaction(SIGPIPE, &default_action, nullptr);
      sigprocmask(SIG_SETMASK, &no_signals, nullptr);
      close_descriptors_above_stderr(max_descriptor);
      execvpe(argv[0], argv, envp.data());
      _exit(127);
    }
    _exit(launcher < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw GoogleAuthError("cannot start the web browser (xdg-open)");
  }
}

}  // namespace cpe
