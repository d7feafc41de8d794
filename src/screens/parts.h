// The parts view: one row per part of a build, in the checklist's order,
// with its icon, name, state, status line, bar and its own log, under a
// header per platform when two or more are built. Drawn from copies only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "runner/checklist.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace kit {
class iconView;
class pathLabel;
class quietText;
class spinner;
class thinBar;
}  // namespace kit

namespace screens {

/// The label of a part: its stage label ("plan" is "Build the game"), else
/// its name with the first character in upper case.
[[nodiscard]] QString partName(const std::string& name);
/// The outline icon of a part ("list-check" for any name the table lacks).
[[nodiscard]] QString partIcon(const std::string& name);
/// The state cell's icon and the status line's colour of a state.
[[nodiscard]] QString partStateIcon(runner::PartState s);
[[nodiscard]] QString partColor(runner::PartState s);

class partsView;

/// One part's row. Its widgets belong to `obj`; the view keeps the record.
struct partRow {
  QWidget* obj = nullptr;           ///< the row's outer box
  QWidget* line = nullptr;          ///< the tappable line
  QWidget* state = nullptr;         ///< the state cell
  kit::iconView* stateIcon = nullptr;
  kit::spinner* act = nullptr;      ///< while the part runs
  runner::PartState shown = runner::PartWaiting;
  bool fresh = true;                ///< no state shown yet
  kit::quietText* status = nullptr;
  kit::thinBar* bar = nullptr;
  QPushButton* toggle = nullptr;    ///< "Log" / "Hide log"
  QWidget* detail = nullptr;        ///< the log area, hidden unless open
  QWidget* said = nullptr;          ///< the excerpt's box
  kit::pathLabel* saidT = nullptr;  ///< the excerpt, made at the first one
  long long saySeq = -1;
  QLabel* log = nullptr;
  QScrollArea* scroll = nullptr;
  long long seq = 0;                ///< the part's Seq when its lines were taken
  std::vector<std::string> lines;
  bool stale = false;               ///< `log` does not show `lines` yet
  bool autoOpened = false;          ///< opened once by itself for a failure
  std::string name;                 ///< the part's key
  QLabel* nameL = nullptr;
  size_t index = 0;                 ///< the part's position, for Copy

  [[nodiscard]] bool isOpen() const;
  /// Opens or closes the log; a row without lines never opens.
  void setOpen(partsView& v, bool open);
  void update(partsView& v, bool ended, runner::Time now, const runner::Part& p);
  void fill();
  void setState(runner::PartState s);
};

/// A view's rows, rebuilt when the parts' keys change; which logs are open
/// survives the rebuilds.
///   partsView v([this](size_t i) { return partLines(i); });
///   layout->addWidget(v.box);
///   v.show(snap.parts, !building, now);
class partsView {
 public:
  explicit partsView(std::function<std::string(size_t)> copyPart);
  partsView(const partsView&) = delete;
  partsView& operator=(const partsView&) = delete;

  QWidget* box = nullptr;  ///< the headers and rows
  std::vector<std::shared_ptr<partRow>> rows;
  std::vector<std::string> names;  ///< the rows' keys
  std::map<std::string, bool> open;
  std::function<std::string(size_t)> copyPart;
  std::map<std::string, std::string> notes;  ///< part name -> a note after its status

  void show(const std::vector<runner::Part>& parts, bool ended, runner::Time now);
  /// Drops every row and forgets which logs were open.
  void reset();

 private:
  void build(const std::vector<runner::Part>& parts, const std::vector<std::string>& keys);
  void stop();
  std::shared_ptr<partRow> newRow(size_t index, const runner::Part& p, const std::string& key, int nameWidth);
  void clearBox();
};

}  // namespace screens
