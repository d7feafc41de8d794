// Tips: a one-line statement whose longer text shows in a bubble when the
// player points at it or taps it; the window's tip layer places the bubble.
#pragma once

#include "kit/icons.h"

#include <QLabel>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace kit {

class tipItem;

/// A widget that runs an action when tapped.
class tipTap : public QWidget {
  Q_OBJECT
public:
  tipTap(QWidget* obj, std::function<void()> tapped, QWidget* parent = nullptr);
  void Tapped() {
    if (tapped) tapped();
  }
  std::function<void()> tapped;
  /// Run with the pointer's position when it moves over the widget (set
  /// before showing; turns on mouse tracking), or empty.
  void setMoved(std::function<void(QPoint)> moved);

protected:
  void mouseReleaseEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

private:
  std::function<void(QPoint)> moved_;
};

tipTap* newTipTap(QWidget* obj, std::function<void()> tapped);

/// The bubble: "overlayBackground" fill, "inputBorder" outline, radius
/// "inputRadius", around the word-wrapped tip text in "foreground".
class tipBubble : public QWidget {
  Q_OBJECT
public:
  explicit tipBubble(QWidget* parent = nullptr);
  void setTip(const QString& tip);
  QLabel* text() const { return text_; }
  int heightForWidth(int w) const override;
  bool hasHeightForWidth() const override { return true; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QLabel* text_;
};

/// The window's tip layer: a widget without a layout, placed over the whole
/// window content (e.g. in a QStackedLayout in StackAll mode, raised), that
/// holds the catcher and the bubble. It is masked to what it shows, so it
/// takes no input and draws nothing while no tip shows.
///   auto* tips = kit::newTipLayer();
///   layers->addWidget(tips->overlay());  tips->overlay()->raise();
///   auto* item = kit::newTipItem(tips, icon, "No game inside.", longText);
/// With a host given, the bubble and catcher are the host's children instead.
class tipLayer : public QObject {
  Q_OBJECT
public:
  explicit tipLayer(QWidget* host = nullptr);
  /// The widget to place over the window content.
  QWidget* overlay() const { return host_; }
  /// Shows the item's tip under it (or above when there is no room below),
  /// by tap (a catcher covers the host so a tap elsewhere hides it) or by
  /// pointing.
  void show(tipItem* item, bool byTap);
  /// With an owner: only when it owns the shown tip. Without: always.
  void hide(tipItem* owner = nullptr);

  tipItem* owner() const { return owner_; }
  bool byTap() const { return byTap_; }
  bool shown() const;
  QWidget* host() const { return host_; }
  tipTap* bubble() const { return bubble_; }
  tipTap* catcher() const { return catcher_; }
  tipBubble* bubbleBody() const { return body_; }

  /// Called by every tip item of this layer when it is made.
  void enlist(tipItem* item);

protected:
  /// A wheel turned over the catcher or the bubble hides the tip and
  /// scrolls what lies beneath, as scrolling the page would.
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void remask();
  // The catcher covers the page while a tapped tip shows, so the items
  // beneath get no hover: pointing at another item is found here instead.
  void pointedAt(QPoint atHost);
  QList<QPointer<tipItem>> items_;
  bool ownHost_ = false;
  QWidget* host_;
  tipTap* catcher_;
  tipTap* bubble_;
  tipBubble* body_;
  QPointer<tipItem> owner_;
  bool byTap_ = false;
};

tipLayer* newTipLayer(QWidget* host = nullptr);

/// A one-line statement: its icon, the bold lead and an info mark; pointing
/// at it shows the tip, pointing away hides a tip opened that way; a tap
/// opens the tip until the next tap (on it, the bubble or elsewhere). It is
/// a Tab stop: Space, Return or keypad Enter acts as a tap, and Escape or
/// leaving it hides its tip.
class tipItem : public QWidget {
  Q_OBJECT
public:
  tipItem(tipLayer* layer, const strokeIcon& icon, const QString& lead, const QString& tip, QWidget* parent = nullptr);
  void Tapped();
  void MouseIn();
  void MouseOut();
  QString tip() const { return tip_; }
  QString lead() const { return lead_; }
  int heightForWidth(int w) const override;
  bool hasHeightForWidth() const override { return true; }

protected:
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void paintEvent(QPaintEvent*) override;

private:
  tipLayer* layer_;
  QString lead_, tip_;
  bool keyOpened_ = false;  ///< its tip shows since a key opened it
};

tipItem* newTipItem(tipLayer* layer, const strokeIcon& icon, const QString& lead, const QString& tip);

} // namespace kit
