// The Review page's home: its widgets, its plan counter and the technical
// text, and the text view that wraps a long path instead of widening the
// window.
#pragma once

#include <QTextEdit>

#include <cstdint>
#include <string>

class QToolButton;

namespace screens {

/// Plain text that wraps at word boundaries where it can and anywhere where
/// it must, so one long path never asks for more width than the window has.
/// Its height follows its width. A QLabel keeps a path whole and widens the
/// window to fit it.
///
///   auto* v = new wrapAny(false);  v->setText("/a/very/long/path");
class wrapAny : public QTextEdit {
  Q_OBJECT
 public:
  /// `selectable`: the text can be selected and copied (mouse and keys).
  explicit wrapAny(bool selectable, QWidget* parent = nullptr);
  /// Replaces the text (always plain; never read as rich text).
  void setText(const QString& text);
  [[nodiscard]] QString text() const { return toPlainText(); }
  /// Switches to the system's monospace font.
  void setMono();

  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int w) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  int lastWidth_ = -1;
};

/// The Review page's own widgets and counters. The plans it shows stay on
/// the window (`plan`, `plans`): the Build button, the Building and Done
/// pages and the help report read them.
struct reviewView {
  QWidget* summaryBox = nullptr;   ///< everything above the technical details
  QWidget* summaryBody = nullptr;  ///< summaryBox's content as the last fill made it
  QWidget* summaryPlan = nullptr;  ///< the plan lines; kept and placed again by every fill
  wrapAny* summaryTech = nullptr;  ///< the technical text (monospace, selectable)
  QWidget* summaryAcc = nullptr;     ///< "Technical details", closed
  std::string techBase;  ///< the technical text before the plans, as the last fill built it
  uint64_t planRun = 0;  ///< the plan requests' generation (GUI thread only)
};

}  // namespace screens
