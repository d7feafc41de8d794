// Buttons whose label breaks into lines when their row is narrower than
// it, so a long label (a command, an option's name from the game config)
// is shown whole and never widens the page.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QHash>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QStyleOptionButton>

#include <functional>
#include <utility>

#include "kit/icons.h"

class QPushButton;

namespace kit {

/// What a wrapping button keeps of its label: the one-line text size and,
/// for the last few widths, the label broken for that width and its height.
/// A page's layout asks the same widths again and again, and each answer
/// would otherwise lay the text out anew.
struct labelCache {
  QString text;
  QFont font;
  QSize natural;
  QSize one;
  QHash<int, std::pair<QString, int>> byWidth;
};

/// The label of a button `w` wide whose one-line size is `natural`: the
/// button's text, broken at blanks into lines ("\n" between them) when it
/// does not fit on one; "&&" stays the shown "&".
QString labelForWidth(const QAbstractButton& b, QSize natural, int w, labelCache& c);
/// The height that label needs, never less than the one-line height.
int labelHeightForWidth(const QAbstractButton& b, QSize natural, int w, labelCache& c);
/// A few characters wide: the row decides, and the label follows.
QSize labelMinimumSize(const QAbstractButton& b, QSize natural, labelCache& c);

/// A Qt button (QPushButton, QCheckBox, QRadioButton) whose label wraps.
/// It stays the Qt type, so its text, signals and look are the usual ones;
/// only the label the style draws is broken for the button's width.
///   auto* box = new kit::wrapping<QCheckBox>("A label from the game config");
template <class Button>
class wrapping : public Button {
public:
  template <class... A>
  explicit wrapping(A&&... a) : Button(std::forward<A>(a)...) {
    QSizePolicy p = this->sizePolicy();
    p.setHorizontalPolicy(QSizePolicy::Preferred);
    // Taller as the label wraps; a fixed policy would hold it to one line.
    p.setVerticalPolicy(QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    this->setSizePolicy(p);
  }

  QSize sizeHint() const override { return natural(); }
  QSize minimumSizeHint() const override { return labelMinimumSize(*this, natural(), cache_); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return labelHeightForWidth(*this, natural(), w, cache_); }

protected:
  void initStyleOption(QStyleOptionButton* o) const override {
    Button::initStyleOption(o);
    if (!sizing_) o->text = labelForWidth(*this, natural(), this->width(), cache_);
  }

private:
  // The Qt button's own one-line size; its sizing reads the style option,
  // which must then hold the label unbroken.
  QSize natural() const {
    sizing_ = true;
    const QSize s = Button::sizeHint();
    sizing_ = false;
    return s;
  }
  mutable bool sizing_ = false;
  mutable labelCache cache_;
};

/// A kit push button (kit::button) whose label wraps.
QPushButton* wrapButton(const QString& text, const strokeIcon& icon, std::function<void()> action);

}  // namespace kit
