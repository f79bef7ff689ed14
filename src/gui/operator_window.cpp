#include "gui/operator_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <utility>

#include "core/display_text.h"
#include "core/models.h"
#include "core/sheet_address.h"
#include "gui/chosen_target.h"
#include "gui/connect_error_text.h"
#include "gui/history_dialog.h"
#include "gui/pane_view.h"
#include "gui/remembered_inputs.h"
#include "gui/required_fields.h"
#include "gui/run_observer.h"
#include "gui/small_screen_layout.h"
#include "gui/window_operator.h"
#include "run/check_report.h"
#include "run/input_files.h"
#include "settings/settings_folder.h"

namespace cpe {
namespace {

// Each frame sits at 1 % of the window's width and height plus its own offset.
constexpr double kPlacementFraction = 0.01;
constexpr int kLeftFrameX = 10;
constexpr int kRightFrameX = 270;
constexpr int kFramesY = 10;
// Space on every side of each widget in a frame.
constexpr int kPadding = 10;
// The fields, the option menus and the progress bar share one width, so the column lines up.
constexpr int kFieldWidth = 220;
// The panes at the default window size; above it they grow with the window.
constexpr int kPaneWidth = 800;
// Below this the window would show little more than scroll bars.
constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 400;
// Below the default size the panes stand closer (the rest of the rules: small_screen_layout.h).
constexpr int kPaneSpacing = kPadding;
// The field beside its label, when the column is short of height.
constexpr int kBesideFieldWidth = 180;

const QColor kLogColour(0x00, 0xff, 0x00);      // green
const QColor kMessageColour(0xff, 0xa5, 0x00);  // orange
const QColor kPaneBase(0x14, 0x15, 0x17);
const QColor kFrameBackground(0x35, 0x38, 0x3d);
// The button in the accent colour; with the keyboard focus a white frame that cannot be missed.
// Every state keeps its text at 4.5 : 1 or more against the button's fill (white on #1f6ab8 is
// 5.5 : 1; the greyed "Stopping ..." #b4b4b4 on #3a3d42 5.3 : 1).
constexpr const char* kRunButtonStyle =
    "QPushButton { background-color: #1f6ab8; color: white; border: 2px solid #1f6ab8;"
    " border-radius: 4px; padding: 6px; }"
    "QPushButton:hover { background-color: #2a74c4; border-color: #2a74c4; }"
    "QPushButton:pressed { background-color: #185a9d; border-color: #185a9d; }"
    "QPushButton:focus { border: 3px solid white; }"
    "QPushButton:disabled { background-color: #3a3d42; color: #b4b4b4; border: 2px dashed #6a6e75; "
    "}";
// The status bar: a plain fill, not the style's gradient, so its white text reads on all of it
// (6.6 : 1 on the fill, 16 : 1 on the empty part).
constexpr const char* kProgressBarStyle =
    "QProgressBar { color: white; background-color: #1e1f22; border: 1px solid #5a5e66;"
    " border-radius: 3px; text-align: center; }"
    "QProgressBar::chunk { background-color: #1f5fa0; }";

// A frame drawn as a panel a shade lighter than the window, so the two groups stand apart.
QFrame* make_frame(const char* name, QWidget* area, int width, int height) {
  auto* frame = new QFrame(area);
  frame->setObjectName(name);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setAutoFillBackground(true);
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, kFrameBackground);
  frame->setPalette(palette);
  frame->resize(width, height);
  return frame;
}

QString field_text(const QLineEdit* entry) { return entry->text(); }

// An entry whose value stopped the last press: a dark red ground until it is edited.
const QColor kMarkedBase(0x6b, 0x1f, 0x1f);

QLineEdit* make_entry(const char* name, const QString& text) {
  auto* entry = new QLineEdit(text);
  entry->setObjectName(name);
  entry->setFont(QFont("Arial", 12));
  entry->setFixedWidth(kFieldWidth);
  return entry;
}

QComboBox* make_option_menu(const char* name, const auto& options) {
  auto* menu = new QComboBox;
  menu->setObjectName(name);
  for (const auto& option : options) {
    menu->addItem(QString::fromUtf8(option.data(), static_cast<qsizetype>(option.size())));
  }
  menu->setCurrentIndex(0);
  menu->setFixedWidth(kFieldWidth);
  return menu;
}

PaneView* make_pane(const char* name, const QColor& colour, int width, int height,
                    const QString& placeholder) {
  auto* pane = new PaneView(name, colour, kPaneBase, placeholder);
  pane->setFixedSize(width, height);
  return pane;
}

QString outcome_text(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::completed:
      return "Finished";
    case RunOutcome::completed_with_problems:
      return "Finished with problems";
    case RunOutcome::sheet_problems:
      return "Run stopped";
    case RunOutcome::connect_failed:
      return "Connection failed";
    case RunOutcome::no_data:
      return "No data found";
    case RunOutcome::sheet_http_error:
      return "Sheet error";
    case RunOutcome::cancelled:
      return "Run stopped";
    case RunOutcome::failed:
      break;
  }
  return "Run stopped";
}

}  // namespace

OperatorWindow::OperatorWindow(WindowServices services, WindowDialogs dialogs, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      dialogs_(std::move(dialogs)),
      operator_(std::make_unique<WindowOperator>(*this)) {
  setWindowTitle(kWindowTitle);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kWindowWidth, kWindowHeight);
  build_menus();

  // The frames sit on an area as large as they need; a window smaller than that scrolls it.
  scroll_ = new QScrollArea;
  scroll_->setObjectName("frame_scroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(false);
  // The scroll areas are no stop of the Tab key: they have nothing to show a focus on.
  scroll_->setFocusPolicy(Qt::NoFocus);
  frame_area_ = new QWidget;
  frame_area_->setObjectName("frame_area");
  // The left column scrolls on its own where the window is too low even for the tight layout;
  // the panes stay in view.
  left_scroll_ = new QScrollArea(frame_area_);
  left_scroll_->setObjectName("left_scroll");
  left_scroll_->setFrameShape(QFrame::NoFrame);
  left_scroll_->setWidgetResizable(false);
  left_scroll_->setFocusPolicy(Qt::NoFocus);
  left_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  left_frame_ = build_left_frame(left_scroll_);
  left_scroll_->setWidget(left_frame_);
  right_frame_ = build_right_frame(frame_area_);
  for (QLineEdit* entry :
       {raddress_entry_, ruser_entry_, rpw_entry_, rport_entry_, saddress_entry_, spage_entry_}) {
    connect(entry, &QLineEdit::textEdited, this, [entry] { set_marked(entry, false); });
  }
  scroll_->setWidget(frame_area_);
  setCentralWidget(scroll_);
  place_frames();
  set_tab_order();
  restore_inputs();
  focus_first_empty_field();
}

OperatorWindow::~OperatorWindow() {
  destroying_ = true;
  run_.stop_and_wait([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

void OperatorWindow::show_fitted() {
  const QScreen* screen = this->screen();
  const QSize room = screen ? screen->availableGeometry().size() : QSize();
  if (opens_maximised(room, QSize(kWindowWidth, kWindowHeight))) {
    showMaximized();
  } else {
    show();
  }
}

void OperatorWindow::build_menus() {
  QMenuBar* menubar = menuBar();
  menubar->setObjectName("menubar");

  // Alt+F and Alt+P open the menus.
  QMenu* filemenu = menubar->addMenu("&File");
  filemenu->setObjectName("filemenu");
  filemenu->setTearOffEnabled(false);
  // With the menu open, C, l and M choose the entries.
  check_sheet_entry_ = filemenu->addAction("&Check Sheet", this, &OperatorWindow::check_sheet);
  check_sheet_entry_->setObjectName("check_sheet_entry");
  close_entry_ = filemenu->addAction("C&lose", this, &OperatorWindow::on_closing);
  close_entry_->setObjectName("close_entry");
  close_entry_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  file_menu_ = filemenu;
  history_entry_ = new QAction("History", this);
  history_entry_->setObjectName("history_entry");
  connect(history_entry_, &QAction::triggered, this, &OperatorWindow::show_history);
  history_settings_ = services_.settings;
  update_history_entry();
  connect(filemenu, &QMenu::aboutToShow, this, [this] {
    if (!services_.read_settings) return;
    try {
      history_settings_ = services_.read_settings();
    } catch (const SettingsError&) {
      // The menu keeps the entry as it was; the next run or check says what is wrong with the
      // file, in the message pane.
      return;
    }
    update_history_entry();
  });

  QMenu* actionmenu = menubar->addMenu("&Preferences");
  actionmenu->setObjectName("actionmenu");
  actionmenu->setTearOffEnabled(false);
  actionmenu->addAction("Show &Message", this, &OperatorWindow::show_message)
      ->setObjectName("show_message_entry");
}

void OperatorWindow::update_history_entry() {
  const bool on = !history_settings_.history_dir.empty();
  const bool in_menu = file_menu_->actions().contains(history_entry_);
  if (on && !in_menu) file_menu_->insertAction(close_entry_, history_entry_);
  if (!on && in_menu) file_menu_->removeAction(history_entry_);
}

void OperatorWindow::show_history() {
  if (history_settings_.history_dir.empty()) return;
  // A new one each time: the settings may name another history or other diff_ignore patterns
  // by now, and the list is read afresh.
  delete history_dialog_;
  history_dialog_ =
      new HistoryDialog(history_settings_.history_dir, history_settings_.diff_ignore, this);
  history_dialog_->setAttribute(Qt::WA_DeleteOnClose);
  history_dialog_->show();
  history_dialog_->raise();
  history_dialog_->activateWindow();
}

QFrame* OperatorWindow::build_left_frame(QWidget* area) {
  QFrame* frame = make_frame("left_frame", area, 250, 500);
  const auto add_row = [this, frame](const QString& text, QWidget* field) {
    // Labels draw no background of their own, so the frame's shows through.
    auto* label = new QLabel(text, frame);
    field->setParent(frame);
    left_rows_.push_back({label, field});
    return label;
  };

  defpractice_ = make_option_menu("defpractice", kPractices);
  add_row("Best Practice Version", defpractice_);

  defbox_ = make_option_menu("defbox", kDevices);
  add_row("CPE Device", defbox_);

  raddress_entry_ = make_entry("raddress_entry", "192.168.1.1");
  add_row("Router Address", raddress_entry_);

  ruser_entry_ = make_entry("ruser_entry", "root");
  add_row("Router User", ruser_entry_)->setToolTip("Should be root or at least supervisor for ssh");

  rpw_entry_ = make_entry("rpw_entry", "");
  rpw_entry_->setEchoMode(QLineEdit::Password);
  // Every character shows as "*", whatever the style's own mask character is.
  rpw_entry_->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
  add_row("Router Password", rpw_entry_);

  rport_entry_ = make_entry("rport_entry", "22");
  add_row("Router Port", rport_entry_);

  saddress_entry_ = make_entry("saddress_entry", "");
  add_row("Sheet Address", saddress_entry_);

  spage_entry_ = make_entry("spage_entry", "cpe-config");
  add_row("Sheet Page", spage_entry_);

  check_userfix_ = new QCheckBox("User Privliges Hotfix", frame);
  check_userfix_->setObjectName("check_userfix");
  check_userfix_->setFont(QFont("Arial", 12));
  check_userfix_->setChecked(false);
  check_userfix_->setToolTip("Inject user privilige selections in to D-ROM JSON after dump");

  run_button_ = new QPushButton("Run Configurator", frame);
  run_button_->setObjectName("run_button");
  run_button_->setFont(QFont("Arial", 16));
  run_button_->setToolTip("Does everything!");
  run_button_->setFixedWidth(kFieldWidth);
  run_button_->setMinimumHeight(44);
  // The accent colour, and a white frame while the button has the keyboard focus: Return, Enter
  // and Space press it then.
  run_button_->setStyleSheet(kRunButtonStyle);
  run_button_->installEventFilter(this);
  connect(run_button_, &QPushButton::clicked, this, &OperatorWindow::on_run_button);

  progress_bar_ = new QProgressBar(frame);
  progress_bar_->setObjectName("progress_bar");
  progress_bar_->setRange(0, kRunSections);
  progress_bar_->setValue(0);
  progress_bar_->setFormat("Ready");
  progress_bar_->setAlignment(Qt::AlignCenter);
  progress_bar_->setFixedWidth(kFieldWidth);
  progress_bar_->setStyleSheet(kProgressBarStyle);

  left_frame_ = frame;
  lay_out_left_column(false, 2 * kPadding);
  return frame;
}

void OperatorWindow::lay_out_left_column(bool beside, int spacing) {
  if (left_frame_->layout() && beside == labels_beside_) {
    left_frame_->layout()->setSpacing(spacing);
    left_frame_->adjustSize();
    return;
  }
  labels_beside_ = beside;
  delete left_frame_->layout();  // the widgets stay, in the frame
  const int field_width = beside ? kBesideFieldWidth : kFieldWidth;
  for (const auto& [label, field] : left_rows_) field->setFixedWidth(field_width);
  if (!beside) {
    auto* layout = new QVBoxLayout(left_frame_);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(spacing);
    for (const auto& [label, field] : left_rows_) {
      layout->addWidget(label, 0, Qt::AlignHCenter);
      layout->addWidget(field, 0, Qt::AlignHCenter);
    }
    for (QWidget* widget :
         {static_cast<QWidget*>(check_userfix_), static_cast<QWidget*>(run_button_),
          static_cast<QWidget*>(progress_bar_)}) {
      layout->addWidget(widget, 0, Qt::AlignHCenter);
    }
  } else {
    auto* layout = new QGridLayout(left_frame_);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setVerticalSpacing(spacing);
    layout->setHorizontalSpacing(kPadding);
    int row = 0;
    for (const auto& [label, field] : left_rows_) {
      layout->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
      layout->addWidget(field, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
      ++row;
    }
    for (QWidget* widget :
         {static_cast<QWidget*>(check_userfix_), static_cast<QWidget*>(run_button_),
          static_cast<QWidget*>(progress_bar_)}) {
      layout->addWidget(widget, row++, 0, 1, 2, Qt::AlignHCenter);
    }
  }
  left_frame_->adjustSize();
}

int OperatorWindow::left_column_height(bool beside, int spacing) {
  lay_out_left_column(beside, spacing);
  return left_frame_->sizeHint().height();
}

QFrame* OperatorWindow::build_right_frame(QWidget* area) {
  QFrame* frame = make_frame("right_frame", area, 600, 500);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  layout->setSpacing(2 * kPadding);
  log_window_ = make_pane("log_window", kLogColour, kPaneWidth, kLogPaneHeight,
                          "Commands sent to the router and its answers");
  message_window_ = make_pane("message_window", kMessageColour, kPaneWidth, kMessagePaneHeight,
                              "Warnings, unexpected answers, errors and the result of a run");
  layout->addWidget(log_window_, 0, Qt::AlignHCenter);
  layout->addWidget(message_window_, 0, Qt::AlignHCenter);
  // A wheel turned past a pane's first or last line goes no further: the window must not move.
  log_window_->installEventFilter(this);
  message_window_->installEventFilter(this);
  frame->adjustSize();
  return frame;
}

void OperatorWindow::place_frames() {
  const int x = qRound(kPlacementFraction * width());
  const int y = qRound(kPlacementFraction * height());
  const QPoint left_at(x + kLeftFrameX, y + kFramesY);
  if (width() >= kWindowWidth && height() >= kWindowHeight) {
    place_frames_at_full_size(x, y, left_at);
  } else {
    place_frames_tight(left_at);
  }
}

void OperatorWindow::place_frames_at_full_size(int x, int y, QPoint left_at) {
  lay_out_left_column(false, 2 * kPadding);
  left_scroll_->setGeometry(QRect(left_at, left_frame_->size()));
  right_frame_->layout()->setSpacing(2 * kPadding);
  right_frame_->move(x + kRightFrameX, y + kFramesY);

  // What the window has beyond its default size, less what the frames moved by: the panes keep
  // the margins they have at the default size. The log pane takes 5/8 of the height gained.
  const int grown_width =
      std::max(0, width() - kWindowWidth - (x - qRound(kPlacementFraction * kWindowWidth)));
  const int grown_height =
      std::max(0, height() - kWindowHeight - (y - qRound(kPlacementFraction * kWindowHeight)));
  const int log_gain = grown_height * kLogPaneHeight / (kLogPaneHeight + kMessagePaneHeight);
  log_window_->setFixedSize(kPaneWidth + grown_width, kLogPaneHeight + log_gain);
  message_window_->setFixedSize(kPaneWidth + grown_width,
                                kMessagePaneHeight + grown_height - log_gain);
  right_frame_->adjustSize();

  const QRect frames = left_scroll_->geometry().united(right_frame_->geometry());
  frame_area_->resize(frames.right() + 1 + kPadding, frames.bottom() + 1 + kPadding);
}

void OperatorWindow::place_frames_tight(QPoint left_at) {
  // The room the frames have without a scroll bar of the window's.
  const QSize room = scroll_->maximumViewportSize();
  const int height_for_frames = std::max(0, room.height() - left_at.y() - kPadding);

  const ColumnFit fit =
      left_column_fit(height_for_frames, static_cast<int>(left_rows_.size()),
                      [this](bool beside) { return left_column_height(beside, 0); });
  lay_out_left_column(fit.labels_beside, fit.spacing);
  const QSize column = left_frame_->size();
  const bool column_scrolls = column.height() > height_for_frames;
  const int bar = column_scrolls ? left_scroll_->verticalScrollBar()->sizeHint().width() : 0;
  left_scroll_->setGeometry(left_at.x(), left_at.y(), column.width() + bar,
                            column_scrolls ? height_for_frames : column.height());

  // The panes take the rest: the width right of the column and the whole height.
  QLayout* layout = right_frame_->layout();
  layout->setSpacing(kPaneSpacing);
  const QMargins margins = layout->contentsMargins();
  const int chrome_width = margins.left() + margins.right() + 2 * right_frame_->frameWidth();
  const int chrome_height = margins.top() + margins.bottom() + 2 * right_frame_->frameWidth();
  const int right_x = left_scroll_->geometry().right() + 1 + kPadding;
  const int pane_width =
      std::max(kMinimumPaneWidth, room.width() - right_x - kPadding - chrome_width);
  const int panes_height = height_for_frames - chrome_height - kPaneSpacing;
  const int least =
      std::max(pane_height_for_lines(log_window_), pane_height_for_lines(message_window_));
  const PaneHeights heights = pane_heights(panes_height, least);
  log_window_->setFixedSize(pane_width, heights.log);
  message_window_->setFixedSize(pane_width, heights.message);
  right_frame_->adjustSize();
  right_frame_->move(right_x, left_at.y());

  // The area is the window's room, larger only where the panes cannot shrink further.
  const QRect frames = left_scroll_->geometry().united(right_frame_->geometry());
  frame_area_->resize(std::max(room.width(), frames.right() + 1 + kPadding),
                      std::max(room.height(), frames.bottom() + 1 + kPadding));
}

int OperatorWindow::pane_height_for_lines(const PaneView* pane) {
  return cpe::pane_height_for_lines(
      pane->fontMetrics().lineSpacing(),
      2 * static_cast<int>(pane->document()->documentMargin()) + 2 * pane->frameWidth());
}

bool OperatorWindow::eventFilter(QObject* watched, QEvent* event) {
  // The pane's view has had the wheel; what it did not use would scroll the pane's parents.
  if ((watched == log_window_ || watched == message_window_) && event->type() == QEvent::Wheel) {
    event->accept();
    return true;
  }
  // A push button outside a dialog takes only Space; a technician presses Return or Enter too.
  if (watched == run_button_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier && run_button_->isEnabled()) {
      run_button_->click();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void OperatorWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  place_frames();
}

void OperatorWindow::restore_inputs() {
  if (services_.remembered_inputs_file.empty()) return;
  const RememberedInputs kept =
      load_remembered_inputs(QString::fromStdString(services_.remembered_inputs_file));
  // A template or device this version does not offer leaves the default chosen.
  for (const auto& [menu, value] :
       {std::pair{defpractice_, kept.practice}, std::pair{defbox_, kept.boxes}}) {
    if (value && menu->findText(*value) >= 0) menu->setCurrentText(*value);
  }
  for (const auto& [entry, value] :
       {std::pair{raddress_entry_, kept.router_address}, std::pair{ruser_entry_, kept.router_user},
        std::pair{rport_entry_, kept.router_port}, std::pair{saddress_entry_, kept.sheet_address},
        std::pair{spage_entry_, kept.sheet_page}}) {
    // A field left empty comes back with its default.
    if (value && !value->isEmpty()) entry->setText(*value);
  }
}

void OperatorWindow::focus_first_empty_field() {
  // The password is never kept, so with kept inputs it is the one to type.
  for (QLineEdit* entry :
       {raddress_entry_, ruser_entry_, rpw_entry_, rport_entry_, saddress_entry_, spage_entry_}) {
    if (entry->text().isEmpty()) {
      entry->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void OperatorWindow::remember_inputs() {
  if (services_.remembered_inputs_file.empty()) return;
  RememberedInputs inputs;
  inputs.practice = defpractice_->currentText();
  inputs.boxes = defbox_->currentText();
  // A field of blanks only looks empty when it comes back: it is kept as empty, so it comes back
  // with its default.
  const auto kept = [](const QLineEdit* entry) {
    return entry->text().trimmed().isEmpty() ? QString() : entry->text();
  };
  inputs.router_address = kept(raddress_entry_);
  inputs.router_user = kept(ruser_entry_);
  inputs.router_port = kept(rport_entry_);
  inputs.sheet_address = kept(saddress_entry_);
  inputs.sheet_page = kept(spage_entry_);
  if (const std::optional<QString> problem = save_remembered_inputs(
          QString::fromStdString(services_.remembered_inputs_file), inputs)) {
    *services_.console << "The window's inputs are not kept for the next start: "
                       << problem->toStdString() << std::endl;
  }
}

void OperatorWindow::save_file() {
  const std::string sheet_address_text = field_text(saddress_entry_).toStdString();
  RunInputs inputs{
      .target = chosen_target(defpractice_->currentText(), defbox_->currentText()),
      .router_address = field_text(raddress_entry_).toStdString(),
      .router_port = field_text(rport_entry_).toStdString(),
      .router_user = field_text(ruser_entry_).toStdString(),
      .router_password = field_text(rpw_entry_).toStdString(),
      .sheet_address = sheet_document_id(sheet_address_text),
      .sheet_page = field_text(spage_entry_).toStdString(),
  };
  check_inputs(inputs, sheet_address_text);
}

void OperatorWindow::on_run_button() {
  if (!run_.in_progress()) {
    save_file();
    return;
  }
  if (run_.stop_requested() || asking_) return;
  if (confirm_stop()) request_stop();
}

bool OperatorWindow::confirm_stop(bool closing) {
  if (!dialogs_.ask_stop) return false;
  asking_ = true;
  // Held before the question is worded: the run cannot touch the router behind a question that
  // says nothing has been sent yet.
  run_.hold();
  const bool touched = run_.router_touched();
  const QString question = closing ? QString(kCloseDuringRunQuestion) + "\n" +
                                         (touched ? kRouterPartlyConfigured : kNothingSentYet)
                                   : QString(touched ? kStopQuestion : kStopQuestionBeforeClearing);
  const bool stop = dialogs_.ask_stop(this, question);
  asking_ = false;
  // A Yes stops the run before it is let go, so it sends nothing more.
  if (stop) request_stop();
  run_.release();
  return stop;
}

void OperatorWindow::request_stop() {
  // The run may have ended while the question was open.
  if (!run_.in_progress() || run_.stop_requested()) return;
  run_.request_stop();
  run_button_->setText("Stopping ...");
  // A greyed-out button that had the focus would pass it on to the next control, and a scrolled
  // view would move to show that one: the column keeps it, the button gets it back at the end.
  // The stop question has just closed, so the window may not be active again yet: what counts is
  // the widget the focus goes back to.
  if (run_button_->hasFocus() || focusWidget() == run_button_) {
    left_frame_->setFocus(Qt::OtherFocusReason);
  }
  run_button_->setEnabled(false);
  set_progress(progress_bar_->value(), "Stopping the run ...");
}

void OperatorWindow::check_inputs(const RunInputs& inputs, const std::string& sheet_address_text) {
  if (run_.in_progress()) return;
  if (!refuse_press(input_problems(inputs, sheet_address_text))) start_run(inputs);
}

bool OperatorWindow::refuse_press(const std::vector<FieldProblem>& problems) {
  std::vector<QLineEdit*> marked;
  bool missing = false;
  for (const FieldProblem& problem : problems) {
    insert_message(Pane::message, QString::fromStdString(problem.message));
    marked.push_back(entry_of(problem.field));
    missing = missing || problem.message.starts_with("REQUIRED FIELD: ");
  }
  mark_fields(marked);
  if (problems.empty()) return false;
  // The bar must not go on saying how the last run ended.
  progress_bar_->setRange(0, kRunSections);
  set_progress(0, missing ? kFillInMarkedFields : kCheckMarkedFields);
  return true;
}

void OperatorWindow::set_tab_order() {
  const QWidget* chain[] = {defpractice_,   defbox_,      raddress_entry_, ruser_entry_,
                            rpw_entry_,     rport_entry_, saddress_entry_, spage_entry_,
                            check_userfix_, run_button_,  log_window_,     message_window_};
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
    QWidget::setTabOrder(const_cast<QWidget*>(chain[i]), const_cast<QWidget*>(chain[i + 1]));
  }
}

QLineEdit* OperatorWindow::entry_of(InputField field) const {
  switch (field) {
    case InputField::router_address:
      return raddress_entry_;
    case InputField::router_port:
      return rport_entry_;
    case InputField::router_user:
      return ruser_entry_;
    case InputField::sheet_address:
      return saddress_entry_;
    case InputField::sheet_page:
      return spage_entry_;
  }
  return nullptr;
}

void OperatorWindow::mark_fields(const std::vector<QLineEdit*>& fields) {
  // From top to bottom, as the operator reads them.
  QLineEdit* const order[] = {raddress_entry_, ruser_entry_,    rpw_entry_,
                              rport_entry_,    saddress_entry_, spage_entry_};
  QLineEdit* first = nullptr;
  for (QLineEdit* entry : order) {
    const bool bad = std::find(fields.begin(), fields.end(), entry) != fields.end();
    set_marked(entry, bad);
    if (bad && !first) first = entry;
  }
  if (first) {
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
    left_scroll_->ensureWidgetVisible(first);
  }
}

void OperatorWindow::set_marked(QLineEdit* entry, bool marked) {
  if (entry->property(kMarkedProperty).toBool() == marked) return;
  entry->setProperty(kMarkedProperty, marked);
  if (!marked) {
    entry->setPalette(QPalette());  // the window's own again
    return;
  }
  QPalette palette = entry->palette();
  palette.setColor(QPalette::Base, kMarkedBase);
  entry->setPalette(palette);
}

void OperatorWindow::begin_work(const QString& status) {
  // One run or check at a time: the menu entry would do nothing.
  check_sheet_entry_->setEnabled(false);
  run_button_->setText("Stop");
  run_button_->setToolTip("Stops the run, after asking");
  progress_bar_->setRange(0, kRunSections);
  set_progress(0, status);
}

void OperatorWindow::start_run(RunInputs inputs) {
  remember_inputs();
  // Each run begins with its own heading in both panes, so runs stand apart.
  ++runs_started_;
  const QString heading =
      QString("--- Run %1 at %2: %3 port %4, %5, %6 ---")
          .arg(runs_started_)
          .arg(QTime::currentTime().toString("HH:mm:ss"),
               QString::fromStdString(inputs.router_address),
               QString::fromStdString(inputs.router_port),
               QString::fromStdString(std::string(inputs.target.device->name)),
               QString::fromStdString(std::string(practice_name(inputs.target.practice))));
  // Both panes go to their ends: the new run is what the operator looks at now.
  log_window_->append_run_heading(heading);
  message_window_->append_run_heading(heading);
  std::optional<Settings> settings = settings_at_start();
  if (!settings) {
    set_progress(0, "Run stopped");
    return;
  }
  // Only the settings name the folder of the Google sign-in's files.
  if (services_.sheet_sign_in_problem) {
    if (const std::optional<std::string> reason =
            services_.sheet_sign_in_problem(*settings, inputs.sheet_address)) {
      refuse_press({{InputField::sheet_address, "CHECK FIELD: Sheet Address: " + *reason}});
      return;
    }
  }
  insert_message(Pane::log, QString::fromStdString(settings_in_use_line(*settings)));
  run_files_ = settings_input_files(*settings);
  for (NamedFile& sheet : sheet_input_file(inputs.sheet_address)) {
    run_files_.push_back(std::move(sheet));
  }
  save_guard_.reset();
  begin_work(phase_text(RunPhase::connecting));
  run_.start([this, inputs = std::move(inputs),
              settings = std::move(*settings)](const std::shared_ptr<CancelToken>& token) {
    carry_out_run(inputs, settings, token);
  });
}

JobServices OperatorWindow::services_of_run(const Settings& settings,
                                            const std::shared_ptr<CancelToken>& token) const {
  if (services_.for_run) return services_.for_run(settings, token);
  return JobServices{services_.connect, services_.open_sheet, settings, token,
                     services_.router_model};
}

std::optional<Settings> OperatorWindow::settings_at_start() {
  if (!services_.read_settings) return services_.settings;
  try {
    return services_.read_settings();
  } catch (const SettingsError& e) {
    // Nothing starts with settings other than the ones the technician wrote.
    insert_message(Pane::message, QString("Run stopped: settings.json: ") + e.what());
    return std::nullopt;
  }
}

void OperatorWindow::carry_out_run(const RunInputs& inputs, const Settings& settings,
                                   const std::shared_ptr<CancelToken>& token) {
  RunResult result;
  try {
    JobServices job = services_of_run(settings, token);
    job.connect = naming_the_router(job.connect);
    job = observed(std::move(job), RunObserver{[this](RunPhase phase) { operator_->phase(phase); },
                                               [this] { run_.mark_router_touched(); }});
    const std::unique_ptr<RunRecording> recording =
        services_.record_run ? services_.record_run(settings) : nullptr;
    if (recording) recording->attach(job);
    const JobReport report = run_job(inputs, job, *operator_, *services_.console);
    result = report.result;
    if (recording) {
      if (auto recorded = recording->ended(inputs, report)) {
        QMetaObject::invokeMethod(
            this, [this, recorded = *recorded] { watch_history(recorded); }, Qt::QueuedConnection);
      }
    }
    if (!report.transcript.empty()) {
      std::error_code error;
      const std::filesystem::path path = std::filesystem::absolute(report.transcript, error);
      operator_->insert_message(Pane::message,
                                "Transcript: " + (error ? report.transcript : path.string()));
    }
  } catch (const std::exception& e) {
    // run_job reports the run's own failures; this one happened around it.
    *services_.console << e.what() << std::endl;
    operator_->insert_message(Pane::message, std::string("Run stopped: ") + e.what());
    result = RunResult{RunOutcome::failed, e.what(), {}};
  }
  QMetaObject::invokeMethod(
      this, [this, result] { on_run_ended(result); }, Qt::QueuedConnection);
}

void OperatorWindow::watch_history(const std::shared_future<RecordOutcome>& recorded) {
  history_pending_.push_back(recorded);
  if (history_poll_ == nullptr) {
    history_poll_ = new QTimer(this);
    history_poll_->setInterval(200);
    connect(history_poll_, &QTimer::timeout, this, &OperatorWindow::show_history_outcomes);
  }
  history_poll_->start();
}

void OperatorWindow::show_history_outcomes() {
  // In the order the runs were handed over, so the warnings stand in the runs' order.
  while (!history_pending_.empty() &&
         history_pending_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    for (const std::string& warning : history_pending_.front().get().warnings) {
      insert_message(Pane::message, QString::fromStdString(warning));
    }
    history_pending_.erase(history_pending_.begin());
  }
  if (history_pending_.empty()) history_poll_->stop();
}

void OperatorWindow::check_sheet() {
  if (run_.in_progress()) return;
  const std::string sheet_address_text = field_text(saddress_entry_).toStdString();
  RunInputs fields;
  fields.sheet_address = sheet_document_id(sheet_address_text);
  fields.sheet_page = field_text(spage_entry_).toStdString();
  // Only the two sheet fields matter to a check: the router's may stay empty.
  std::vector<FieldProblem> problems;
  for (FieldProblem& problem : input_problems(fields, sheet_address_text)) {
    if (problem.field == InputField::sheet_address || problem.field == InputField::sheet_page) {
      problems.push_back(std::move(problem));
    }
  }
  if (refuse_press(problems)) return;
  SheetCheckRequest request{
      .target = chosen_target(defpractice_->currentText(), defbox_->currentText()),
      .sheet_source = fields.sheet_address,
      .document_id = fields.sheet_address,
      .page = fields.sheet_page};
  std::optional<Settings> settings = settings_at_start();
  if (!settings) return;
  begin_work("Checking the sheet ...");
  run_.start([this, request = std::move(request),
              settings = std::move(*settings)](const std::shared_ptr<CancelToken>& token) {
    carry_out_check(request, settings, token);
  });
}

void OperatorWindow::carry_out_check(const SheetCheckRequest& request, const Settings& settings,
                                     const std::shared_ptr<CancelToken>& token) {
  RunResult result;
  QString status;
  try {
    const JobServices services = services_of_run(settings, token);
    if (!services.router_model) throw std::logic_error("no router model to check the sheet with");
    operator_->insert_message(Pane::log, "Sheet check of " + request.sheet_source + ", page " +
                                             request.page + ", " +
                                             std::string(practice_name(request.target.practice)) +
                                             ", " + std::string(request.target.device->name) +
                                             " (nothing is sent to the router)");
    const SheetCheckJob job = check_sheet_job(
        request, services.open_sheet,
        [this](const std::string& line) { operator_->insert_message(Pane::message, line); },
        settings, services.router_model, token);
    result = RunResult{job.outcome, job.error, {}};
    switch (job.outcome) {
      case RunOutcome::completed:
      case RunOutcome::sheet_problems: {
        // Each line goes to its pane as it is made; the report is not held besides.
        write_check_report_commands(job.explanation, [this](std::string_view line) {
          operator_->insert_message(Pane::log, std::string(line));
        });
        write_check_report_findings(job.explanation, job.check, [this](std::string_view line) {
          operator_->insert_message(Pane::message, std::string(line));
        });
        status = job.check.problems == 0
                     ? QString("Sheet checked: no problems")
                     : QString("Sheet checked: %1 problems").arg(job.check.problems);
        break;
      }
      case RunOutcome::sheet_http_error:
        operator_->insert_message(
            Pane::message,
            "HTTP ERROR: Did you inlclude the right URL and Sheet-Page? \n" + job.error);
        status = "Sheet error";
        break;
      case RunOutcome::no_data:
        operator_->insert_message(Pane::message, "No data found.");
        status = "No data found";
        break;
      default:
        operator_->insert_message(Pane::message, "Sheet check stopped: " + job.error);
        status = "Sheet check stopped";
        break;
    }
  } catch (const std::exception& e) {
    *services_.console << e.what() << std::endl;
    operator_->insert_message(Pane::message, std::string("Sheet check stopped: ") + e.what());
    result = RunResult{RunOutcome::failed, e.what(), {}};
    status = "Sheet check stopped";
  }
  QMetaObject::invokeMethod(
      this, [this, result, status] { on_run_ended(result, status); }, Qt::QueuedConnection);
}

void OperatorWindow::on_run_ended(const RunResult& result, const QString& status) {
  run_.finish();
  // A stop question about a run that has ended is closed: there is nothing left to stop.
  if (asking_ && dialogs_.close_stop_question) dialogs_.close_stop_question(this);
  last_result_ = result;
  if (destroying_) return;
  check_sheet_entry_->setEnabled(true);
  run_button_->setText("Run Configurator");
  run_button_->setToolTip("Does everything!");
  run_button_->setEnabled(true);
  // Wherever the focus went meanwhile, the hands are on the button again: Return starts the next
  // run. (A refused login gives it to the fields below instead.)
  run_button_->setFocus(Qt::TabFocusReason);
  const bool through = result.outcome == RunOutcome::completed ||
                       result.outcome == RunOutcome::completed_with_problems;
  set_progress(through ? progress_bar_->maximum() : progress_bar_->value(),
               status.isEmpty() ? outcome_text(result.outcome) : status);
  // The router said no to these two: the operator looks at them first.
  if (result.login_refused) mark_fields({ruser_entry_, rpw_entry_});
  emit run_finished();
  if (quit_confirmed_) close();
}

void OperatorWindow::on_closing() { close(); }

void OperatorWindow::closeEvent(QCloseEvent* event) {
  if (quit_confirmed_) {
    // Asked already: the window closes once the run has ended (on_run_ended closes it again).
    if (run_.in_progress()) {
      event->ignore();
    } else {
      remember_inputs();
      event->accept();
    }
    return;
  }
  if (asking_) {
    event->ignore();
    return;
  }
  bool quit = false;
  if (run_.in_progress() && !run_.stop_requested()) {
    // Closing now stops the run: the question says so, and what that leaves behind.
    quit = confirm_stop(true);
  } else {
    asking_ = true;
    quit = dialogs_.ask_quit(this);
    asking_ = false;
  }
  if (!quit) {
    event->ignore();
    return;
  }
  quit_confirmed_ = true;
  if (run_.in_progress()) {
    request_stop();
    event->ignore();
    return;
  }
  remember_inputs();
  event->accept();
}

void OperatorWindow::show_message() {
  const QString text = message_window_->text_as_sent();
  if (is_checked_usergroup()) {
    dialogs_.show_information(this, "Message", text);
  } else {
    *services_.console << text.toStdString() << std::flush;
  }
}

void OperatorWindow::insert_message(Pane pane, const QString& text) {
  (pane == Pane::log ? log_window_ : message_window_)->append_line(text);
}

bool OperatorWindow::is_checked_usergroup() const { return check_userfix_->isChecked(); }

QString OperatorWindow::get_save_path() {
  if (run_.stop_requested()) return {};
  show_phase(RunPhase::saving_dump);
  while (true) {
    QString path = dialogs_.choose_save_path(this);
    if (path.isEmpty()) return path;
    save_guard_ = std::make_unique<OutputPaths>(run_files_);
    const std::optional<std::string> problem =
        save_guard_->check(path.toStdString(), "the chosen file");
    if (!problem) return path;
    // Without a way to tell the operator the same answer would come again: as cancelled.
    if (!dialogs_.refuse_save_path) return {};
    dialogs_.refuse_save_path(this, QString::fromStdString(*problem));
  }
}

QString OperatorWindow::save_path_after_failure(const QString& reason) {
  // The dump is still in the run's memory: the operator may choose another place until one
  // takes it, or cancel.
  if (run_.stop_requested() || !dialogs_.refuse_save_path) return {};
  dialogs_.refuse_save_path(this, reason);
  return get_save_path();
}

bool OperatorWindow::ask_clear_anyway(const QString& question) {
  if (run_.stop_requested() || !dialogs_.ask_clear_anyway) return false;
  return dialogs_.ask_clear_anyway(this, question);
}

void OperatorWindow::show_progress(int step, int steps, const QString& title) {
  progress_bar_->setRange(0, steps);
  set_progress(step, QString("%1/%2 %3").arg(step).arg(steps).arg(title));
}

void OperatorWindow::show_phase(RunPhase phase) {
  // Before the sections the bar is empty; the dump comes after all of them.
  set_progress(phase == RunPhase::saving_dump ? progress_bar_->maximum() : 0, phase_text(phase));
}

void OperatorWindow::set_progress(int value, const QString& text) {
  progress_bar_->setValue(value);
  const QString shown = run_.stop_requested() ? QString("Stopping the run ...") : text;
  if (progress_bar_->format() == shown) return;
  progress_bar_->setFormat(shown);
  emit progress_text_changed(shown);
}

}  // namespace cpe
