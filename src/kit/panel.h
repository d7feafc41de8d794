// The panel (a themed box around one widget) and what is built from it:
// cards, badges, the status chip, icon tiles, rules, emphasised buttons and
// three tiny layouts.
#pragma once

#include "kit/icons.h"
#include "kit/quiet.h"

#include <QLayout>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kit {

/// A box filled with a theme colour, optionally ringed and tinted, with
/// curved corners and a fixed inner margin around one content widget.
/// Colours are names, resolved at every paint.
///   auto* p = kit::newPanel(label, "wizCard", "wizRing");
///   p->radius = -1;  // pill: half the height
class panel : public QWidget {
  Q_OBJECT
public:
  explicit panel(QWidget* content = nullptr, QWidget* parent = nullptr);

  QString fill, ring, tint;  ///< theme colour names; empty = none
  float ringWidth = 1;
  float radius = 8;          ///< negative: half the current height
  float padX = 14, padY = 12;

  QWidget* content() const { return content_; }
  /// Replaces the content (the old one is deleted).
  void setContent(QWidget* w);
  /// Sets fill, ring and ring width and repaints.
  void setColors(const QString& fill, const QString& ring, float ringWidth);
  void setTint(const QString& tint);
  /// Changes the margins (padX, padY) and relays the content out.
  void setPad(float x, float y);
  /// Repaints with the current fields (call after changing them directly).
  void refresh();
  /// The corner radius used at the current height.
  float cornerRadius() const;
  /// The fill actually drawn (fill with tint blended over), for tests.
  QColor drawnFill() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int w) const override;

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

private:
  QWidget* content_ = nullptr;
};

/// A panel with the defaults around `content`, in `fill` with ring `ring`.
panel* newPanel(QWidget* content, const QString& fill, const QString& ring);

/// A vertical box of the widgets (theme gap) in a "wizCard" panel with a
/// "wizRing" ring.
panel* card(std::initializer_list<QWidget*> widgets);
panel* card(const std::vector<QWidget*>& widgets);

/// The seven pill looks; any other number is drawn as pillNeutral.
enum pill : int {
  pillNeutral = 0,
  pillRunning = 1,
  pillOK = 2,
  pillWarn = 3,
  pillBad = 4,
  pillPrimary = 5,
  pillPlain = 6,
};

/// Fill and ink colour names of a look.
struct pillColors {
  QString fill, ink;
};
pillColors pillLook(int look);
/// The look's icon ("confirm"/"warning"/"error" in its ink for ok, warn,
/// bad); a null icon for the others.
strokeIcon pillIcon(int look);

/// A pill-shaped label: bold "wizSmall" text in the look's ink on its fill,
/// no ring, no icon, margins 8 by 0.
panel* badge(int look, const QString& text);

/// The status pill: icon (or a spinner while running) and bold small text.
/// Starts hidden in pillNeutral with empty text; an empty text hides it.
///   auto* c = kit::newChip();  c->set(kit::pillRunning, "Building");
class chip : public panel {
  Q_OBJECT
public:
  explicit chip(QWidget* parent = nullptr);
  void set(int look, const QString& text);
  QString Text() const { return text->Text(); }
  int kind = pillNeutral;
  quietText* text;
  iconView* icon;
  spinner* spin;
  QWidget* spinBox;
};
chip* newChip();

/// An icon drawn to fit in a "wizTile" tile of radius 7, the whole exactly
/// size by size.
QWidget* iconTile(const strokeIcon& icon, int size);
/// The same tile around a picture (the application's icon), drawn in its
/// own colours at size - 8.
QWidget* iconTile(const QIcon& picture, int size);

/// A one-unit "wizRule" line across the whole width.
panel* rule();

/// A Qt push button with an icon (may be null) and a tap action.
QPushButton* button(const QString& text, const strokeIcon& icon, std::function<void()> action);
/// The same made of `b` (a subclass, say); returns `b`.
QPushButton* button(QPushButton* b, const QString& text, const strokeIcon& icon, std::function<void()> action);

/// What primaryButton gives: the button to change, and the widget to place.
struct primaryParts {
  QPushButton* button;
  QWidget* obj;
};
/// The Next button: high importance under moveOnTheme ("wizMoveOn" fill,
/// white text, a white hover wash); place `obj`. Icons on a primary fill
/// (here and in highButton) are drawn in "foregroundOnPrimary".
primaryParts primaryButton(const QString& text, const strokeIcon& icon, std::function<void()> action);
/// A high-importance button ("primary" fill) under the ordinary theme.
QPushButton* highButton(const QString& text, const strokeIcon& icon, std::function<void()> action);

/// The item list the layouts below share: the items in order, deleted with
/// the layout; margins 0.
class itemListLayout : public QLayout {
public:
  explicit itemListLayout(QWidget* parent = nullptr);
  ~itemListLayout() override;
  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int i) const override;
  QLayoutItem* takeAt(int i) override;
  int count() const override;

protected:
  QList<QLayoutItem*> items_;
};

/// A layout that gives every item the whole width and height h; minimum
/// size 0 by h.
class fixedHeight : public itemListLayout {
public:
  explicit fixedHeight(float h, QWidget* parent = nullptr);
  float h;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& r) override;
};

/// A layout that gives every item width w and its own minimum height,
/// centred vertically; minimum size w by the tallest minimum height.
class fixedWidth : public itemListLayout {
public:
  explicit fixedWidth(float w, QWidget* parent = nullptr);
  float w;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& r) override;
};

/// A layout that gives every item the whole area; minimum size the larger
/// of w and the widest minimum width, by the tallest minimum height.
class minWidth : public itemListLayout {
public:
  explicit minWidth(float w, QWidget* parent = nullptr);
  float w;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& r) override;
};

/// A widget holding `child` in one of the layouts above.
QWidget* inFixedHeight(QWidget* child, float h);
QWidget* inFixedWidth(QWidget* child, float w);
QWidget* inMinWidth(QWidget* child, float w);

/// A vertical box (theme gap) of the widgets, margins 0.
QWidget* vbox(std::initializer_list<QWidget*> widgets, int gap = -1);
/// A horizontal box (theme gap) of the widgets, margins 0.
QWidget* hbox(std::initializer_list<QWidget*> widgets, int gap = -1);
/// The same, held at the start of the line: the rest of the row stays empty.
///   col->addWidget(kit::leftRow({back, again}));
QWidget* leftRow(std::initializer_list<QWidget*> widgets, int gap = -1);
/// A horizontal row of widgets with their stretch factors, margins 0, each
/// aligned `align` (centred vertically by default); `gap` < 0: the theme gap.
///   kit::hrow({{icon, 0}, {text, 1}, {button, 0}}, 10);
QWidget* hrow(std::initializer_list<std::pair<QWidget*, int>> items, int gap = -1,
              Qt::Alignment align = Qt::AlignVCenter);
/// The theme's gap between items of a box ("padding").
int themeGap();

} // namespace kit
