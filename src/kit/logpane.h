// The log pane: the newest output line, or a scrollable monospace view of
// the recent lines; takes lines from any thread and redraws at most once per
// 100 ms on the GUI thread.
#pragma once

#include "kit/quiet.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace kit {

/// Runs fn on the GUI thread after delayMs; callable from any thread; the
/// caller does not wait.
void uiAfter(int delayMs, std::function<void()> fn);

/// Collapsed: a "Details" button and the newest line. Opened: "Hide details",
/// "Copy" and the newest 500 lines. Keeps at most 5000 lines.
///   auto* log = new kit::logPane();
///   std::thread([log] { log->Append("$ uv run qln"); }).detach(); // any thread
///   log->Fail("build failed");   // the collapsed line shows in "error"
class logPane : public QWidget {
  Q_OBJECT
public:
  static constexpr int keepLines = 5000;
  static constexpr int shownLines = 500;
  static constexpr int batchMs = 100;

  /// `tee` gets every appended line first, on the appending thread (must be
  /// safe to call from any thread); may be empty.
  explicit logPane(std::function<void(const QString&)> tee = {}, QWidget* parent = nullptr);

  // Any thread:
  void Append(const QString& line);
  /// Appends the line and colours the collapsed line "error", both in one
  /// critical section, so it is this line that shows in the error colour.
  void Fail(const QString& line);
  /// Empties the pane (it stays open or collapsed).
  void Clear();
  /// A copy of the newest n lines (all when fewer).
  QStringList Tail(int n) const;
  /// Every kept line joined with "\n".
  QString all() const;

  // GUI thread:
  void copyAll();
  void setOpen(bool open);
  bool isOpen() const { return open_; }
  /// Redraws from the kept lines (scheduled by Append; public for tests).
  /// The opened view takes only the lines that came since the last redraw
  /// (its oldest lines drop off the top), so a redraw lays out no line twice.
  void flush();

  /// Run after the pane opens or closes (the owner lays its page out again).
  std::function<void()> relayout;
  /// How to run a function on the GUI thread after a delay; uiAfter by
  /// default. Set before lines arrive.
  std::function<void(int, std::function<void()>)> after = uiAfter;

  // Parts, for the owner's and tests' eyes.
  quietText* last() const { return last_; }
  /// The opened view's selectable text (the shown lines, one block each);
  /// it is its own scroll view.
  QPlainTextEdit* text() const { return text_; }
  QAbstractScrollArea* scroll() const { return text_; }
  QWidget* collapsed() const { return collapsed_; }
  QWidget* expanded() const { return expanded_; }
  QPushButton* showBtn() const { return show_; }
  QPushButton* hideBtn() const { return hide_; }
  QPushButton* copyBtn() const { return copyBtn_; }
  /// How many redraws have run.
  int flushes() const { return flushes_; }

private:
  void add(const QString& line, bool fail);
  void armLocked();

  mutable std::mutex mu_;
  std::deque<QString> lines_;
  std::uint64_t added_ = 0;  // lines ever appended
  bool cleared_ = false;     // Clear ran since the last redraw
  bool armed_ = false;
  QString tone_;
  std::function<void(const QString&)> tee_;
  bool open_ = false;
  QPointer<logPane> self_;

  QWidget* collapsed_;
  QWidget* expanded_;
  quietText* last_;
  QPlainTextEdit* text_;
  std::uint64_t drawn_ = 0;   // added_ at the last redraw (GUI thread)
  bool shownAny_ = false;     // the opened view holds at least one line
  QPushButton* show_;
  QPushButton* hide_;
  QPushButton* copyBtn_;
  int flushes_ = 0;
};

logPane* newLogPane(std::function<void(const QString&)> tee = {});

} // namespace kit
