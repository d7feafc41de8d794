// A still picture of a page laid over the page itself for its first frame.
#pragma once

#include <QImage>
#include <QWidget>

namespace kit {

/// Covers its parent's whole area with a picture of what lies beneath it,
/// opaque, so that while it is up Qt draws none of the widgets under it: a
/// page just shown paints as one copy of a picture made before the click,
/// rather than widget by widget, and its own widgets draw the same pixels
/// once the cover is dropped. It takes no input (the page beneath gets the
/// pointer) and no focus. It drops itself when its parent takes a size the
/// picture was not made at. A hole may be left in it, where a widget of the
/// page draws itself: the one focus moved into, whose look the picture,
/// made while the page was hidden, cannot show.
///
///   auto* c = new kit::stillCover(stack);
///   c->cover(std::move(picture));   // shown, above every sibling
///   ... once the frame is on screen: c->drop();
class stillCover : public QWidget {
 public:
  explicit stillCover(QWidget* parent);

  /// Shows `picture` over the parent, or over its part `where`, but for
  /// `hole` (both in the parent's coordinates); false (and nothing shown)
  /// when the picture is not that size at the parent's pixel ratio. Over a
  /// part, any new size of the parent drops it.
  bool cover(QImage picture, QRect hole = {}, QRect where = {});
  /// Leaves `hole` (in the parent's coordinates) uncovered from now on.
  void leaveHole(QRect hole);
  /// Takes the cover away and lets go of its picture.
  void drop();
  /// Whether it covers its parent now.
  [[nodiscard]] bool covering() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  [[nodiscard]] bool fits(const QImage& picture, QRect where) const;
  [[nodiscard]] QRect area() const { return where_.isNull() ? parentWidget()->rect() : where_; }
  QImage picture_;
  QRect where_;  ///< the part covered; null: the whole parent
};

/// Whether `w` draws itself otherwise while it has focus: a widget of
/// the kinds that show focus does, a scroll area without a frame (what
/// focus lands on when the button that had it turns off) does not.
[[nodiscard]] bool drawsFocus(const QWidget* w);

}  // namespace kit
