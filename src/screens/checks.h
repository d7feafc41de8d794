// The checks view's home: the getting-ready log and the line gate a run's
// task writes through, the rows, the bar and the content that the Platforms
// and Device pages show inside "What was checked".
#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/icons.h"
#include "ready/checks.h"

class QScrollArea;
class QWidget;

namespace kit {
class logPane;
class spinner;
class thinBar;
}  // namespace kit

namespace screens {

/// Where a check run's task puts its lines: the getting-ready log pane,
/// reached under one lock together with the run counter, so a line of a
/// run that is no longer the current one never lands in a newer run's log
/// (the counter is compared where the line is added). Any thread, except
/// where marked.
///
///   uint64_t gen = sink->restart();           // GUI thread: a new run, the pane emptied
///   std::thread([sink, gen] { sink->say(gen, "uv: /usr/bin/uv"); }).detach();
class checksSink {
 public:
  explicit checksSink(std::shared_ptr<std::atomic<uint64_t>> counter) : counter_(std::move(counter)) {}

  /// GUI thread: the pane lines go to (none before the pane exists).
  void attach(kit::logPane* pane);
  /// GUI thread, before the pane is deleted: later lines go nowhere.
  void close();
  /// GUI thread: moves the counter on and empties the pane, both under the
  /// lock; gives the new run's number.
  uint64_t restart();
  /// Whether `gen` is still the current run.
  [[nodiscard]] bool current(uint64_t gen) const;
  /// Appends the line while `gen` is the current run; else drops it.
  void say(uint64_t gen, const std::string& line);
  /// As `say`, and the pane's collapsed line shows it in the error colour.
  void fail(uint64_t gen, const std::string& line);
  /// A fix's line, whatever run is current.
  void note(const std::string& line);

 private:
  mutable std::mutex mu_;
  kit::logPane* pane_ = nullptr;
  std::shared_ptr<std::atomic<uint64_t>> counter_;
};

/// The checks view's widgets, held by the window as `checks`.
struct checksPageView {
  kit::logPane* checksLog = nullptr;   ///< the getting-ready log
  QWidget* checksRows = nullptr;       ///< one object per check row
  QScrollArea* checksView = nullptr;   ///< the vertical scroll around the rows
  kit::thinBar* checksBar = nullptr;   ///< the run's progress
  std::vector<QPointer<kit::spinner>> activities;  ///< the spinners of the rows shown now
  QWidget* checksObj = nullptr;        ///< the whole content, lent to "What was checked"
  QWidget* home = nullptr;             ///< the Checks page's own place for the content
  std::shared_ptr<checksSink> sink;
  bool checkedOpen = false;            ///< "What was checked" is open
};

/// A row's leading icon: a platform row its platform's icon, "Build tools"
/// settings, "Game source" download, "Notes" a document, any other settings.
[[nodiscard]] kit::strokeIcon rowIcon(const ready::checkRow& row);

}  // namespace screens
