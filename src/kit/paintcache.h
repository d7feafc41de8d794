// Buttons, check boxes and inputs drawn from a picture of how they last
// looked, rather than through their style sheet at every paint.
#pragma once

class QWidget;

namespace kit {

/// Keeps pictures of `w` (a plain push button, check box, radio button,
/// line edit or path entry; other widgets are left alone) in the looks it has been painted in, and paints from them
/// when it looks that way again. A style sheet's rounded box costs a
/// widget of this kind more than a hundred thousand instructions a paint,
/// and a page change paints every one on the page. A picture is made off
/// the paint, just after one in a look not yet kept, so the first paint in
/// a look is always the widget's own.
///
/// A look is everything the widget's paint reads: size, screen, state
/// (enabled, hovered, pressed, checked, focused, default), text, icon,
/// font, palette and sheet; for a line edit also its placeholder, cursor
/// and read-only state. A focused line edit, whose cursor blinks, or one
/// with selected text always paints itself. Called once per widget; later
/// calls do nothing.
void keepPictures(QWidget* w);

/// Makes the picture of `w`'s look now, if it keeps pictures and has none
/// of that look: its first paint in that look then draws from it, as a
/// later one does. Nothing while a withoutPictures lives.
void keepLookNow(QWidget* w);

/// While one lives, paints make no pictures and no images of their text
/// (kit::ink), and draw straight where they have none: a page drawn off
/// screen only to fill what its first visit needs (shaped text, glyphs,
/// icons) need not leave pictures of itself in memory. GUI thread only.
class withoutPictures {
public:
  withoutPictures();
  ~withoutPictures();
  withoutPictures(const withoutPictures&) = delete;
  withoutPictures& operator=(const withoutPictures&) = delete;
  /// Whether one lives now.
  static bool active();
};

}  // namespace kit
