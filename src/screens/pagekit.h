// Small helpers the pages share: a commit's short form, the quiet hint
// line, the warning line, and dropping a widget once control is back in the
// event loop.
#pragma once

#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace kit {
class quietText;
}

namespace screens {

/// `short`: a commit's or digest's first 12 characters; a shorter text whole.
[[nodiscard]] std::string short_(std::string_view commit);
/// `hintText`: a quiet hint line in "placeholder" at "helperText" that
/// wraps, at a word where it can and anywhere where it must, so a long
/// path in it never widens the page.
///   col->addWidget(screens::hintText("Slower. Only for when a build misbehaves."));
kit::quietText* hintText(const QString& text);
/// A warning line: the warning icon at the left of wrapped text in "warning".
QWidget* blockedLine(const QString& text);
/// Takes a widget out of the window and deletes it once control is back in
/// the event loop: the widget, or one inside it, may be the sender of the
/// signal that is running now (a part replaced by a click inside it).
void dropLater(QWidget* w);

}  // namespace screens
