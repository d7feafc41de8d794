// The page frame's pieces shared by every page: wrapped, bold and monospace
// labels, the warning line, the check-box indent, and short commit texts.
#pragma once

#include <string>
#include <string_view>

#include <QString>

class QLabel;
class QWidget;

namespace screens {

class Wizard;

/// A label that wraps at word boundaries (plain text, never rich).
QLabel* para(const QString& text);
/// A bold label, leading-aligned, not wrapping.
QLabel* bold(const QString& text);
/// A monospace label, selectable, wrapping.
QLabel* mono(const QString& text);
/// `short`: a commit's or digest's first 12 characters; a shorter text whole.
[[nodiscard]] std::string short_(std::string_view commit);
/// A warning line: the warning icon at the left of wrapped text in "warning".
QWidget* blockedLine(const QString& text);
/// The widget indented as far as a check box's label.
QWidget* under(QWidget* w);

/// Steps 10 to 19 of building the window: the body, the buttons, the pages,
/// the frame, the tip layer, the size watch, drops and the close handler.
void buildWindow(Wizard& w);
/// Sets the page title in the size of page 0 or of every other page.
void setTitle(Wizard& w, const std::string& text, bool big);
/// Hides any tip bubble.
void hideTip(Wizard& w);
/// `creditsSize`: the credits dialog's size for a window content size.
[[nodiscard]] std::pair<int, int> creditsFit(int w, int h);

}  // namespace screens
