// The operator window: the eight values of a run, the check of the required ones, the run on a
// worker thread, and the log and message panes that show what the run does. It serves the running
// worker through WindowOperator and waits for the worker before it closes.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/output_path.h"
#include "gui/required_fields.h"
#include "gui/run_controller.h"
#include "gui/run_observer.h"
#include "gui/window_dialogs.h"
#include "gui/window_services.h"
#include "ports/ports.h"
#include "run/cancellation.h"
#include "run/configuration_run.h"
#include "run/run_job.h"
#include "run/sheet_check_job.h"
#include "settings/settings.h"

class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QResizeEvent;
class QScrollArea;
class QTimer;

namespace cpe {

class HistoryDialog;
class PaneView;
class WindowOperator;

inline constexpr const char* kWindowTitle = "Trivane Quessel Configurator V.0.5 - Dornvik";
inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 900;
// The property an entry has, true, while its value is what stopped the last press.
inline constexpr const char* kMarkedProperty = "marked_problem";
// The question before a run in progress is stopped (the button's "Stop", closing the window).
inline constexpr const char* kStopQuestion =
    "Stop the run? The router has been cleared and is only partly configured.";
// The same question while nothing has been sent to the router yet.
inline constexpr const char* kStopQuestionBeforeClearing =
    "Stop the run? Nothing has been sent to the router yet.";
// Closing the window during a run (Ctrl+Q, the close button): its first line, then what the
// router is left as.
inline constexpr const char* kCloseDuringRunQuestion = "Stop the run and close the window?";
inline constexpr const char* kRouterPartlyConfigured =
    "The router has been cleared and is only partly configured.";
inline constexpr const char* kNothingSentYet = "Nothing has been sent to the router yet.";
// The status bar after a press that marked fields.
inline constexpr const char* kFillInMarkedFields = "Fill in the fields marked red";
inline constexpr const char* kCheckMarkedFields = "Check the fields marked red";

class OperatorWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit OperatorWindow(WindowServices services, WindowDialogs dialogs = standard_dialogs(),
                          QWidget* parent = nullptr);
  // Stops a run that is still going and waits for it.
  ~OperatorWindow() override;

  // Shows the window at its default size where the screen has room for it, maximised (so all of
  // it is on the screen, scrolling) where it has not.
  void show_fitted();

  // "Run Configurator": reads the fields as they are now and hands them to check_inputs.
  void save_file();
  // Shows a "REQUIRED FIELD: " line in the message pane for every empty required value and a
  // "CHECK FIELD: " line for a port or sheet that cannot serve (input_problems), marks those
  // fields and gives the topmost the focus; when there is no problem, starts the run on a worker
  // thread and returns at once. `inputs.sheet_address` is the document id; `sheet_address_text`
  // the Sheet Address as typed, for its checks. Starts nothing while a run is in progress.
  void check_inputs(const RunInputs& inputs, const std::string& sheet_address_text);
  // "File" > "Check Sheet": checks the sheet named by Sheet Address and Sheet Page for the chosen
  // practice and device, on a worker thread, without connecting to the router: each command with
  // its cells goes to the log pane, the problems, warnings and totals to the message pane. Starts
  // nothing while a run or check is in progress, or when a sheet field is empty (its "REQUIRED
  // FIELD: " message is shown instead).
  void check_sheet();
  // "File" > "Close" and the window manager's close button: asks "Do you want to quit?"; Yes
  // closes the window. During a run it asks the stop question instead (No by default); Yes stops
  // the run and closes the window once the run has ended.
  void on_closing();
  // "File" > "History", in the menu while the settings name a history_dir: the runs of the
  // history and the difference of the one chosen, in a dialog beside the window (a run may go on
  // meanwhile). Opened again, it is made anew with the settings read when the menu opened.
  void show_history();

  // "Preferences" > "Show Message": the message pane's text in an information box when the
  // privileges check box is ticked, on the console when it is not.
  void show_message();

  // The services of a run, carried out on the window's thread (WindowOperator brings them there).
  // Appends `text` and a line break to the pane and paints it before returning; scrolls to it
  // when the pane's view was at its bottom.
  void insert_message(Pane pane, const QString& text);
  bool is_checked_usergroup() const;
  // The save dialog; empty when cancelled, and without asking once a stop was asked for. A path
  // that cannot take the dump (a folder, a folder missing or not writable) is refused with its
  // reason and the dialog is shown again: nothing is written until a path is fit or the operator
  // cancels.
  QString get_save_path();
  // The dump could not be written where the operator chose: `reason` in a box, then the save
  // dialog again (as get_save_path); empty when the operator cancels.
  QString save_path_after_failure(const QString& reason);
  // The sheet check's question, No by default; false without asking once a stop was asked for.
  bool ask_clear_anyway(const QString& question);
  // Section `step` of `steps`: "3/13 IPTV".
  void show_progress(int step, int steps, const QString& title);
  // A phase before or after the sections: "Connecting", "Reading the sheet", ...
  void show_phase(RunPhase phase);

  bool run_in_progress() const { return run_.in_progress(); }
  // The quit or stop question is open.
  bool question_open() const { return asking_; }
  // The outcome of the last run that ended.
  const std::optional<RunResult>& last_result() const { return last_result_; }

 signals:
  // A run has ended and the window is ready for the next one.
  void run_finished();
  // The progress bar's text has changed to `text`.
  void progress_text_changed(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Return and Enter on the focused button press it.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build_menus();
  // Puts "History" in the File menu or takes it out, as the settings read now say; called when
  // the menu opens, so a changed settings file counts from then on.
  void update_history_entry();
  QFrame* build_left_frame(QWidget* area);
  QFrame* build_right_frame(QWidget* area);
  // Keeps each frame at its fraction of the window size plus its offset; above the default size
  // the panes take the room the window gained. Below it (in width or height) the window fits
  // without scrolling: the left column tightens, the panes take the rest.
  void place_frames();
  void place_frames_at_full_size(int x, int y, QPoint left_at);
  void place_frames_tight(QPoint left_at);
  // The left column's widgets, the labels above their fields or beside them, `spacing` apart.
  void lay_out_left_column(bool beside, int spacing);
  // The left column's height laid out so.
  int left_column_height(bool beside, int spacing);
  // The height of a pane that shows kPaneLines lines.
  static int pane_height_for_lines(const PaneView* pane);

  // The button: "Run Configurator" when idle, "Stop" during a run.
  void on_run_button();
  // Asks the stop question for the run in progress (the close question when `closing`); true for
  // Yes.
  bool confirm_stop(bool closing = false);
  // Tells the run in progress to stop; it ends at its next pause, command or sign-in poll.
  void request_stop();

  // The entries with a problem at a press: marked, the topmost given the focus; the others
  // unmarked. An edit removes an entry's mark.
  QLineEdit* entry_of(InputField field) const;
  void mark_fields(const std::vector<QLineEdit*>& fields);
  // The fields of `problems` marked, their lines in the message pane and the status bar telling
  // what to do ("Fill in ..." where one is missing); false when there is none.
  bool refuse_press(const std::vector<FieldProblem>& problems);
  // The keyboard order: the column top to bottom, the Run button, the log pane, the message pane.
  void set_tab_order();
  static void set_marked(QLineEdit* entry, bool marked);

  // The inputs kept by the last start, and keeping the present ones for the next.
  void restore_inputs();
  void remember_inputs();
  // The keyboard focus on the first empty field, from top to bottom.
  void focus_first_empty_field();

  void start_run(RunInputs inputs);
  // The settings read for a run or check that starts; none, with the reason in the message pane,
  // when they cannot be read.
  std::optional<Settings> settings_at_start();
  // The services of a run or check with `settings` and `token`.
  JobServices services_of_run(const Settings& settings,
                              const std::shared_ptr<CancelToken>& token) const;
  // The worker thread's body.
  void carry_out_run(const RunInputs& inputs, const Settings& settings,
                     const std::shared_ptr<CancelToken>& token);
  // Shows the warnings of a run's record in the history once its commit (and push) is done,
  // without waiting for it.
  void watch_history(const std::shared_future<RecordOutcome>& recorded);
  void show_history_outcomes();
  // The worker thread's body of a sheet check.
  void carry_out_check(const SheetCheckRequest& request, const Settings& settings,
                       const std::shared_ptr<CancelToken>& token);
  // The button and the progress bar of a run or check that starts, `status` on the bar.
  void begin_work(const QString& status);
  // `status`, when given, is shown on the progress bar instead of the outcome's text.
  void on_run_ended(const RunResult& result, const QString& status = {});
  // The progress bar at `value` of its range with `text`; while a stop is under way it keeps
  // saying so.
  void set_progress(int value, const QString& text);

  const WindowServices services_;
  const WindowDialogs dialogs_;
  std::unique_ptr<WindowOperator> operator_;

  QComboBox* defpractice_ = nullptr;
  QComboBox* defbox_ = nullptr;
  QLineEdit* raddress_entry_ = nullptr;
  QLineEdit* ruser_entry_ = nullptr;
  QLineEdit* rpw_entry_ = nullptr;
  QLineEdit* rport_entry_ = nullptr;
  QLineEdit* saddress_entry_ = nullptr;
  QLineEdit* spage_entry_ = nullptr;
  QCheckBox* check_userfix_ = nullptr;
  QPushButton* run_button_ = nullptr;
  QAction* check_sheet_entry_ = nullptr;
  QMenu* file_menu_ = nullptr;
  QAction* close_entry_ = nullptr;
  QAction* history_entry_ = nullptr;
  // The settings the History entry was last put in the menu or taken out with.
  Settings history_settings_;
  QPointer<HistoryDialog> history_dialog_;
  QProgressBar* progress_bar_ = nullptr;
  PaneView* log_window_ = nullptr;
  PaneView* message_window_ = nullptr;
  QFrame* left_frame_ = nullptr;
  QFrame* right_frame_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* frame_area_ = nullptr;
  QScrollArea* left_scroll_ = nullptr;
  // The left column's rows: each label with its field, in their order.
  std::vector<std::pair<QLabel*, QWidget*>> left_rows_;
  bool labels_beside_ = false;

  // The records of runs handed to the history whose commit is not done yet, oldest first.
  std::vector<std::shared_future<RecordOutcome>> history_pending_;
  QTimer* history_poll_ = nullptr;

  // The run in progress, if any.
  RunController run_;
  std::optional<RunResult> last_result_;
  int runs_started_ = 0;
  // The files the run in progress reads (its sheet file, the settings files): the dump may not
  // replace one. The guard of the path chosen last holds a FIFO chosen open until the next choice.
  std::vector<NamedFile> run_files_;
  std::unique_ptr<OutputPaths> save_guard_;

  // A quit or stop question is open.
  bool asking_ = false;
  bool quit_confirmed_ = false;
  bool destroying_ = false;
};

}  // namespace cpe
