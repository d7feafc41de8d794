// The program's theme: named colours in a light and a dark table, named
// sizes, and the glue that makes Qt's own widgets follow them.
//
// Widgets keep colour *names* and ask `themeColor(this, name)` at every
// paint, so a change of the system's light or dark setting recolours the
// whole window without rebuilding anything.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QApplication;

namespace kit {

/// The light or dark form of a theme.
enum class variant { light, dark };

/// A theme answers colours by name and variant and sizes by name.
/// Never fails: an unknown name answers some colour (transparent at worst).
class theme {
public:
  virtual ~theme() = default;
  [[nodiscard]] virtual QColor color(const QString& name, variant v) const = 0;
  [[nodiscard]] virtual float size(const QString& name) const = 0;
};

/// The toolkit's default theme underneath the palette: backgrounds, the
/// interaction washes ("hover", "focus", "pressed", "disabled", ...) and the
/// base sizes ("padding" 6, "innerPadding" 8, "text" 14, "inlineIcon" 20, ...).
class defaultTheme : public theme {
public:
  QColor color(const QString& name, variant v) const override;
  float size(const QString& name) const override;
};

/// One colour table: 34 names with their colours, in the order of the table.
using colorTable = std::vector<std::pair<QString, QColor>>;
const colorTable& darkColors();
const colorTable& lightColors();
/// The 20 names that begin with "wiz".
std::vector<QString> wizColors();
/// The program's own sizes ("wizSmall" 13 ... "selectionRadius" 5).
const std::vector<std::pair<QString, float>>& wizSizes();

/// The program's theme. The table is chosen at every look-up by how light
/// the base theme's "background" is for the asked variant; names in neither
/// table fall through to the base.
///   kit::palette p(std::make_shared<kit::defaultTheme>());
///   p.color("wizCard", kit::variant::dark);   // #202023
class palette : public theme {
public:
  explicit palette(std::shared_ptr<const theme> base);
  QColor color(const QString& name, variant v) const override;
  float size(const QString& name) const override;
  const theme& base() const { return *base_; }

private:
  std::shared_ptr<const theme> base_;
};

/// The small theme of the Next button: a fixed white hover wash, white text,
/// "wizMoveOn" as its primary colour and fixed disabled colours; everything
/// else from the application's current theme, looked up anew at every call.
class moveOnTheme : public theme {
public:
  QColor color(const QString& name, variant v) const override;
  float size(const QString& name) const override;
};

/// A palette over the default theme (what the application installs).
std::shared_ptr<const theme> Theme();

/// True when (299 R + 587 G + 114 B) / 1000 of the 16-bit channels is above
/// 32768; exactly 32768 is dark.
bool isLight(const QColor& c);

/// "#rrggbb" of the colour, lower-case, alpha dropped.
QString hexColor(const QColor& c);

/// Colour name of a check row's state: 1 "success", 3 "warning", 4 "error",
/// any other "placeholder".
QString stateColor(int state);

/// Parses "#RRGGBB" or "#RRGGBBAA" (non-premultiplied); invalid text gives
/// an invalid colour.
QColor colorFrom(const QString& hex);

/// The tint laid over the base (source-over on premultiplied 16-bit
/// channels, answered as an 8-bit colour).
QColor blend(const QColor& base, const QColor& tint);

// ---- the application's current theme and variant ----

/// The theme that governs widgets with no theme scope above them.
const theme& currentTheme();
std::shared_ptr<const theme> currentThemePtr();
void setCurrentTheme(std::shared_ptr<const theme> t);

/// The variant the system asks for now (its colour scheme where Qt can tell,
/// else how light the system palette's window colour is), unless forced.
variant currentVariant();
/// Forces a variant (tests, screenshots); nullopt follows the system again.
/// Re-applies the theme when an application exists.
void forceVariant(std::optional<variant> v);

/// A container that puts its own theme around one sub-tree: kit widgets
/// inside resolve their colours through it (`themeColor`).
class themeScope : public QWidget {
  Q_OBJECT
public:
  themeScope(std::shared_ptr<const theme> t, QWidget* child, QWidget* parent = nullptr);
  const theme& scoped() const { return *theme_; }

private:
  std::shared_ptr<const theme> theme_;
};

/// The colour of that name in the theme that governs the widget (the nearest
/// themeScope above it, else the application's theme), current variant.
QColor themeColor(const QWidget* w, const QString& name);
/// A size of the theme that governs the widget.
float themeSize(const QWidget* w, const QString& name);
/// The theme that governs the widget.
const theme& themeOf(const QWidget* w);

/// Sends `changed` whenever the theme or variant changes; kit widgets with
/// cached content connect to it.
class themeNotifier : public QObject {
  Q_OBJECT
public:
  static themeNotifier* instance();
signals:
  void changed();
};

/// Installs the palette as the application's theme: a QPalette, the style
/// sheet's rules for Qt's own widgets (radius 5 for inputs and buttons,
/// importance-styled buttons), the base text size, and a watch on the
/// system's light/dark setting that re-applies all of it and repaints every
/// widget. Each Qt widget that needs rules gets its part of the sheet as it
/// is polished (dialogs, menus and tool tips the whole of it); the others
/// stay under the plain style.
void installTheme(QApplication& app);
/// Re-applies the current theme and variant to the application (QPalette,
/// every widget's part of the sheet) and repaints every widget.
void applyTheme();

/// Button importance for Qt push buttons, read by the style sheet through
/// the "importance" property: low (flat), medium (plain), high (primary).
enum class importance { low, medium, high };
void setImportance(QWidget* button, importance i);

/// The whole style sheet for a theme and variant.
QString styleSheetFor(const theme& t, variant v);

/// The part of the current sheet a widget of that kind gets when polished;
/// empty for a kind that needs none.
QString partSheet(const QWidget* w);

/// Gives a text view its own rules on top of what a text view takes from
/// the theme (an input's box, colours and padding, its scroll bars and
/// menu, but not the input's focus border), and keeps them across theme
/// changes. Its own rules win over the theme's.
void setOwnSheet(QWidget* w, const QString& own);

} // namespace kit
