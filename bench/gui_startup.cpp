// Start-up of the operator window: the time from starting the program to the window shown (its
// first paint), and the program's peak memory. Each sample is a fresh process of this same
// binary in its --child role, which builds the window as cpe-configurator does; the parent times
// it from the spawn, so loading the libraries counts, and reads its peak memory from wait4.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (under xvfb-run: QT_QPA_PLATFORM=xcb).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "gui/dark_appearance.h"
#include "gui/operator_window.h"
#include "gui/services.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 10;
constexpr double kGoalMs = 500;
constexpr double kGoalMiB = 80;

// Reports the window's first paint on stdout and ends the event loop.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(Clock::time_point start) : start_(start) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
      std::printf("shown %.1f\n", ms);
      std::fflush(stdout);
      // exit(), not quit(): quit() would ask the window to close, and it asks "Quit?" first.
      QMetaObject::invokeMethod(
          qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  Clock::time_point start_;
  bool seen_ = false;
};

int child(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  QApplication app(argc, argv);
  cpe::apply_dark_appearance(app);
  cpe::OperatorWindow window(cpe::make_services(cpe::Settings{}));
  FirstPaint first_paint(start);
  window.installEventFilter(&first_paint);
  window.show();
  return app.exec();
}

struct Sample {
  double shown_ms = 0;    // from the spawn to the first paint
  double in_main_ms = 0;  // from main() to the first paint
  double peak_mib = 0;    // ru_maxrss
};

Sample sample(const char* self) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error(std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char child_flag[] = "--child";
  char* const args[] = {const_cast<char*>(self), child_flag, nullptr};

  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) throw std::runtime_error(std::string("spawn: ") + std::strerror(spawned));

  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  const Clock::time_point shown = Clock::now();
  close(out[0]);

  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  if (line.rfind("shown ", 0) != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the window did not come up (child said \"" + line + "\")");
  }
  Sample s;
  s.shown_ms = std::chrono::duration<double, std::milli>(shown - start).count();
  s.in_main_ms = std::stod(line.substr(6));
  s.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return s;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return child(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);

  try {
    std::vector<double> shown, in_main, peak;
    sample("/proc/self/exe");  // warms the file cache; not counted
    for (int i = 0; i < kSamples; ++i) {
      const Sample s = sample("/proc/self/exe");
      shown.push_back(s.shown_ms);
      in_main.push_back(s.in_main_ms);
      peak.push_back(s.peak_mib);
    }
    const double worst_shown = *std::max_element(shown.begin(), shown.end());
    const double worst_peak = *std::max_element(peak.begin(), peak.end());
    std::printf("gui_startup (%s, %d samples)\n", std::getenv("QT_QPA_PLATFORM"), kSamples);
    std::printf("  start to window shown: median %.1f ms, max %.1f ms (in main: median %.1f ms)\n",
                median(shown), worst_shown, median(in_main));
    std::printf("  peak memory (ru_maxrss): median %.1f MiB, max %.1f MiB\n", median(peak),
                worst_peak);
    const bool met = worst_shown < kGoalMs && worst_peak < kGoalMiB;
    std::printf("  goal (shown within %.0f ms, peak under %.0f MiB): %s\n", kGoalMs, kGoalMiB,
                met ? "met" : "NOT met");
    return met ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "gui_startup: " << e.what() << '\n';
    return 2;
  }
}
