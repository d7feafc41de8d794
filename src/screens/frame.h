// The controller's own frame pieces: building the window, the title, and
// holding layouts while a page change runs. Pages never include it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QLayout>
#include <QPointer>
#include <QSize>
#include <QString>

#include "kit/text.h"

class QImage;
class QSize;
class QLabel;
class QStackedWidget;
class QWidget;

namespace screens {


class Wizard;


/// Builds the window: the body, the buttons, the pages (only Welcome with
/// `LatePages`), the frame, the tip layer, the size watch, drops and the
/// close handler.
void buildWindow(Wizard& w);
/// Sets the page title in the size of page 0 or of every other page.
void setTitle(Wizard& w, const std::string& text, bool big);
/// Makes a page of `stack` that is not in front ready to show: styled,
/// laid out at `size` (the stack's while the page is in front) and drawn
/// once off screen (into `canvas` when given, so a run of pages can share
/// one). False when there was nothing to do: no page, the page in front,
/// or no size yet.
bool drawOffscreen(QStackedWidget* stack, QWidget* page, QSize size, QImage* canvas = nullptr);
/// Keeps the layouts of `from` and of every widget it lies in, up to its
/// window, from laying out while it lives. Showing a widget lays out each
/// of them at once, so each of several changes would lay out the whole
/// window anew; held, the changes only ask for a layout, done once after.
class layoutHold {
 public:
  explicit layoutHold(QWidget* from);
  ~layoutHold();
  layoutHold(const layoutHold&) = delete;
  layoutHold& operator=(const layoutHold&) = delete;

 private:
  std::vector<QPointer<QLayout>> held_;
};

/// Runs the layouts' requests waiting now, and those they ask of the
/// layouts around them, up to the window, as the paint would first.
void settleLayouts();

/// Hides any tip bubble.
void hideTip(Wizard& w);
/// `creditsSize`: the credits dialog's size for a window content size.
[[nodiscard]] std::pair<int, int> creditsFit(int w, int h);

}  // namespace screens
