// The built-in icons: Tabler outline icons recoloured to a theme colour, our
// own inline SVGs, and the widgets that draw them (iconView, spinner).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace kit {

/// An icon read from a PNG file (a resource, say) as the PNG it is; a file
/// that cannot be read as one gives a null icon.
///   app.setWindowIcon(kit::pngIcon(":/icon.png"));
QIcon pngIcon(const QString& file);
/// The image of `pngIcon`, read on any thread (a null image when the file
/// cannot be read as a PNG).
QImage pngImage(const QString& file);

/// An icon made from one built-in SVG: drawn in the colour of `color` (a
/// theme colour name) by replacing `mark` in the bytes with that colour.
///   auto ic = kit::tablerIcon("circle-check", "success");
///   ic.name();   // "success_tabler_circle-check.svg"
struct strokeIcon {
  QString file;   ///< the icon's name, without folder and extension
  QString color;  ///< theme colour name it is drawn in
  QByteArray svg; ///< the file's bytes
  QByteArray mark = "currentColor"; ///< the text replaced by the colour

  bool isNull() const { return svg.isEmpty(); }
  /// colour name + "_tabler_" + file + ".svg": one name per icon and colour.
  QString name() const;
  /// The SVG recoloured for the application's current theme and variant.
  QByteArray content() const;
  /// The SVG recoloured to an explicit colour (alpha dropped).
  QByteArray contentFor(const QColor& c) const;
  /// A pixmap of size px (device-independent) at the given pixel ratio,
  /// drawn in c; cached per icon, colour, size and ratio.
  QPixmap pixmap(int px, const QColor& c, qreal dpr = 1.0) const;
  /// A QIcon for Qt widgets (buttons) that draws in the colour of `color`
  /// looked up at every paint, so it follows a light/dark switch by itself.
  QIcon icon(int px = 20) const;
};

/// `svg` with every exact "currentColor" (or `mark`) replaced by hexColor(c).
QByteArray recolor(const QByteArray& svg, const QColor& c, const QByteArray& mark = "currentColor");

/// The outline icon "tabler/<name>.svg" drawn in the named colour. A name
/// with no built-in file stops the program (broken built-in data).
strokeIcon tablerIcon(const QString& name, const QString& color);

/// The outline icon standing in for one of the toolkit's stock icons, by the
/// stock name: "confirm", "info", "warning", "error", "arrowBack",
/// "arrowDropUp", "arrowDropDown", "contentCopy", "radioOn", "radioOff",
/// "checkOn", "checkOff", "spinner", "folderOpen", "download", "upload",
/// "viewRefresh", "documentSave", "mediaStop", "help", "history", "storage",
/// "file", "fileApplication", "computer", "visibilityOff". Unknown names
/// stop the program.
strokeIcon stockIcon(const QString& stock, const QString& color);
/// The Tabler file behind a stock name, or empty when none.
QString stockFile(const QString& stock);

/// The state a line of a card shows.
enum class lineState { ok, info, warning, failed };

/// A line's state icon: ok "confirm" in "success", info "info" in
/// "primary", warning "warning" in "warning", failed (and any value outside
/// them) "error" in "error".
strokeIcon stateIcon(lineState state);

/// "external-link" in "hyperlink".
strokeIcon externalLinkIcon();
/// "info-circle" in "foreground".
strokeIcon infoIcon();

/// The icon of a target: "windows", "macos", "steamos" get their platform
/// icon, "linux" and anything else the computer icon; drawn in "foreground"
/// (set `color` on the copy to draw it in another theme colour, e.g.
/// "primary").
strokeIcon platformIcon(const QString& target);
/// One of our own inline icons by resource name ("platform-windows.svg",
/// "platform-macos.svg", "platform-steamos.svg", "platform-computer.svg",
/// "open-in-new.svg"), in "foreground".
strokeIcon inlineIcon(const QString& resource);

/// Draws a strokeIcon centred, keeping its aspect, in its colour resolved at
/// every paint through the widget's theme. `setSize` fixes the drawn size;
/// 0 fits the widget. `setOpacity` draws it translucent.
///   auto* v = new kit::iconView(kit::infoIcon(), 20);
class iconView : public QWidget {
  Q_OBJECT
public:
  explicit iconView(strokeIcon icon = {}, int size = 20, QWidget* parent = nullptr);
  void setIcon(strokeIcon icon);
  const strokeIcon& icon() const { return icon_; }
  /// Overrides the colour with a fixed one (nullopt: the icon's colour name).
  void setColorOverride(const QColor& c) { fixed_ = c; update(); }
  void setOpacity(qreal o);
  void setMinSide(int px);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  /// Draws the icon ahead at the size and colour a paint would, hidden as
  /// it may be, so that it is only shown when it first appears.
  void prepare() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QColor drawnColor() const;
  strokeIcon icon_;
  int size_;
  qreal opacity_ = 1.0;
  QColor fixed_;
};

/// Draws ahead the icon of every icon view and button under root, shown or
/// not: those a page shows only in some states, or on rows made before it is
/// seen.
void prepareIcons(const QWidget* root);

/// How many icons were drawn from their SVGs so far (each once per size,
/// colour and pixel ratio).
int iconsDrawn();

/// The activity indicator: the "spinner" outline icon turning once a second
/// while running; empty while stopped. It turns only while it can be seen:
/// hidden (or on a page not shown) it rests, and goes on when shown again.
class spinner : public QWidget {
  Q_OBJECT
public:
  explicit spinner(int size = 14, const QString& color = QStringLiteral("primary"), QWidget* parent = nullptr);
  void Start();
  void Stop();
  /// Started and not stopped since, whether or not it is seen now.
  bool Running() const { return on_; }
  /// Whether its animation runs now (only while it is visible).
  bool animating() const;
  QSize sizeHint() const override { return {size_, size_}; }

protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

private:
  void follow();  // runs the animation exactly while started and visible
  int size_;
  QString color_;
  bool on_ = false;
  qreal angle_ = 0;
  QVariantAnimation* anim_ = nullptr;
};

} // namespace kit
