// The program's theme: colour tables, sizes, and Qt's palette and style sheet.
#include "kit/palette.h"

#include "kit/icons.h"
#include "kit/oneline.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QTextEdit>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QFont>
#include <QGridLayout>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QWidget>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace kit {

namespace {

struct entry {
  const char* name;
  const char* dark;
  const char* light;
};

// The two tables side by side; the first 14 names are the toolkit's own.
constexpr entry kTable[] = {
    {"background", "#171718", "#FFFFFF"},
    {"foreground", "#F0EFEC", "#0B0B0B"},
    {"placeholder", "#C3C2B7", "#52514E"},
    {"hyperlink", "#86B6EF", "#296FF6"},
    {"primary", "#296FF6", "#296FF6"},
    {"button", "#28292E", "#ECECEA"},
    {"inputBackground", "#202023", "#F4F4F2"},
    {"inputBorder", "#39393A", "#D6D6D2"},
    {"separator", "#FFFFFF1A", "#0B0B0B1C"},
    {"success", "#43F436", "#1B7A30"},
    {"warning", "#FF9800", "#9A5600"},
    {"error", "#F44336", "#C62828"},
    {"overlayBackground", "#2A2A2E", "#FFFFFF"},
    {"menuBackground", "#202023", "#FFFFFF"},
    {"wizCard", "#202023", "#F6F6F4"},
    {"wizChoice", "#1D1D20", "#F9F9F7"},
    {"wizDrop", "#1C1C1F", "#F7F7F5"},
    {"wizRing", "#FFFFFF1A", "#0B0B0B1C"},
    {"wizTile", "#1E4D6B", "#1E4D6B"},
    {"wizTileOff", "#33343A", "#DCDCD8"},
    {"wizOKFill", "#16301C", "#E3F1E6"},
    {"wizOKInk", "#8FDC9C", "#0D5E1C"},
    {"wizWarnFill", "#3A2A10", "#FBECD6"},
    {"wizWarnInk", "#F2C46D", "#7A4500"},
    {"wizBadFill", "#3D1716", "#FBE1DF"},
    {"wizBadInk", "#F3A09E", "#8C1D1B"},
    {"wizRunTint", "#296FF61A", "#296FF614"},
    {"wizFailTint", "#F4433614", "#F4433612"},
    {"wizNotice", "#FF98002A", "#9A56002A"},
    {"wizNoticeRim", "#FF980059", "#9A560059"},
    {"wizPre", "#121213", "#F1F1EF"},
    {"wizRule", "#FFFFFF14", "#0B0B0B14"},
    {"wizMoveOn", "#1C5CAB", "#1C5CAB"},
    {"wizMoveOnHover", "#2367BD", "#2367BD"},
};

colorTable makeTable(bool dark) {
  colorTable t;
  for (const auto& e : kTable) t.emplace_back(QString::fromLatin1(e.name), colorFrom(QString::fromLatin1(dark ? e.dark : e.light)));
  return t;
}

using lookup = std::unordered_map<QString, QColor>;

const lookup& indexOf(const colorTable& t) {
  static std::unordered_map<const colorTable*, lookup> idx;
  static std::once_flag once;
  std::call_once(once, [] {
    for (const colorTable* tab : {&darkColors(), &lightColors()}) {
      lookup l;
      for (const auto& [n, c] : *tab) l.emplace(n, c);
      idx.emplace(tab, std::move(l));
    }
  });
  return idx.at(&t);
}

// The default theme's own colours for the names the tables lack, and the
// base values of the names they share.
struct baseEntry {
  const char* name;
  const char* dark;
  const char* light;
};
constexpr baseEntry kBase[] = {
    {"background", "#171718", "#FFFFFF"},
    {"foreground", "#F3F3F3", "#1A1A1A"},
    {"placeholder", "#B2B2B2", "#888888"},
    {"hyperlink", "#3385F9", "#296FF6"},
    {"primary", "#296FF6", "#296FF6"},
    {"button", "#282829", "#F5F5F5"},
    {"inputBackground", "#202023", "#F3F3F3"},
    {"inputBorder", "#39393A", "#E3E3E3"},
    {"separator", "#FFFFFF1A", "#0000001A"},
    {"success", "#43F436", "#43F436"},
    {"warning", "#FF9800", "#FF9800"},
    {"error", "#F44336", "#F44336"},
    {"overlayBackground", "#18181A", "#FFFFFF"},
    {"menuBackground", "#28292E", "#F5F5F5"},
    {"hover", "#FFFFFF0F", "#0000000F"},
    {"focus", "#296FF62A", "#296FF62A"},
    {"pressed", "#FFFFFF66", "#00000019"},
    {"shadow", "#00000066", "#00000033"},
    {"disabled", "#FFFFFF42", "#00000042"},
    {"disabledButton", "#282829", "#E5E5E5"},
    {"scrollBar", "#FFFFFF99", "#00000099"},
    {"selection", "#296FF640", "#296FF640"},
    {"foregroundOnPrimary", "#FFFFFF", "#FFFFFF"},
    {"foregroundOnSuccess", "#0B0B0B", "#FFFFFF"},
    {"foregroundOnWarning", "#0B0B0B", "#FFFFFF"},
    {"foregroundOnError", "#FFFFFF", "#FFFFFF"},
    {"headerBackground", "#1B1B1B", "#F9F9F9"},
};

std::mutex gMu;
std::shared_ptr<const theme> gTheme;
std::optional<variant> gForced;
bool gInstalled = false;

QColor systemWindow;  // the system palette's window colour, read anew on a theme change

// Reads what the system asks for. Where Qt knows the colour scheme it says;
// else the platform's own palette (not ours) decides by its window colour.
variant systemVariant() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  if (qGuiApp) {
    auto s = QGuiApplication::styleHints()->colorScheme();
    if (s == Qt::ColorScheme::Dark) return variant::dark;
    if (s == Qt::ColorScheme::Light) return variant::light;
  }
#endif
  if (systemWindow.isValid()) return isLight(systemWindow) ? variant::light : variant::dark;
  return variant::light;
}

} // namespace

// ---- tables ----

const colorTable& darkColors() {
  static const colorTable t = makeTable(true);
  return t;
}

const colorTable& lightColors() {
  static const colorTable t = makeTable(false);
  return t;
}

std::vector<QString> wizColors() {
  std::vector<QString> out;
  for (const auto& e : kTable)
    if (QString::fromLatin1(e.name).startsWith(QLatin1String("wiz"))) out.push_back(QString::fromLatin1(e.name));
  return out;
}

const std::vector<std::pair<QString, float>>& wizSizes() {
  static const std::vector<std::pair<QString, float>> s = {
      {"wizSmall", 13}, {"wizCardTitle", 15}, {"wizSection", 18}, {"wizHeading", 22},
      {"wizHeadingBig", 26}, {"inputRadius", 5}, {"selectionRadius", 5},
  };
  return s;
}

QColor colorFrom(const QString& hex) {
  if (!hex.startsWith('#') || (hex.size() != 7 && hex.size() != 9)) return {};
  bool ok = false;
  uint v = hex.mid(1).toUInt(&ok, 16);
  if (!ok) return {};
  if (hex.size() == 7) return QColor((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
  return QColor((v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
}

// ---- default theme ----

QColor defaultTheme::color(const QString& name, variant v) const {
  static const std::unordered_map<QString, std::pair<QColor, QColor>> tab = [] {
    std::unordered_map<QString, std::pair<QColor, QColor>> m;
    for (const auto& e : kBase)
      m.emplace(QString::fromLatin1(e.name),
                std::pair{colorFrom(QString::fromLatin1(e.dark)), colorFrom(QString::fromLatin1(e.light))});
    return m;
  }();
  auto it = tab.find(name);
  if (it == tab.end()) return QColor(0, 0, 0, 0);
  return v == variant::dark ? it->second.first : it->second.second;
}

float defaultTheme::size(const QString& name) const {
  static const std::unordered_map<QString, float> tab = {
      {"padding", 6},        {"innerPadding", 8},    {"lineSpacing", 4},     {"text", 14},
      {"headingText", 24},   {"subHeadingText", 18}, {"captionText", 11},    {"inlineIcon", 20},
      {"inputBorder", 1},    {"inputRadius", 5},     {"selectionRadius", 3}, {"scrollBar", 12},
      {"scrollBarSmall", 3}, {"separator", 1},    {"helperText", 12},
  };
  auto it = tab.find(name);
  return it == tab.end() ? 0.f : it->second;
}

// ---- palette ----

palette::palette(std::shared_ptr<const theme> base) : base_(std::move(base)) {}

QColor palette::color(const QString& name, variant v) const {
  const colorTable& t = isLight(base_->color(QStringLiteral("background"), v)) ? lightColors() : darkColors();
  const lookup& l = indexOf(t);
  if (auto it = l.find(name); it != l.end()) return it->second;
  return base_->color(name, v);
}

float palette::size(const QString& name) const {
  for (const auto& [n, s] : wizSizes())
    if (n == name) return s;
  return base_->size(name);
}

QColor moveOnTheme::color(const QString& name, variant v) const {
  const theme& base = currentTheme();
  if (name == QLatin1String("hover")) return QColor(255, 255, 255, 0x18);
  if (name == QLatin1String("primary")) return base.color(QStringLiteral("wizMoveOn"), v);
  bool light = isLight(base.color(QStringLiteral("background"), v));
  if (name == QLatin1String("disabled")) return light ? colorFrom("#8A8984") : colorFrom("#8F8E88");
  if (name == QLatin1String("disabledButton")) return light ? colorFrom("#E4E4E1") : colorFrom("#26262A");
  if (name == QLatin1String("foregroundOnPrimary")) return QColor(255, 255, 255);
  return base.color(name, v);
}

float moveOnTheme::size(const QString& name) const { return currentTheme().size(name); }

std::shared_ptr<const theme> Theme() { return std::make_shared<palette>(std::make_shared<defaultTheme>()); }

// ---- small colour functions ----

bool isLight(const QColor& c) {
  QRgba64 q = c.rgba64();
  unsigned long long y = (299ull * q.red() + 587ull * q.green() + 114ull * q.blue()) / 1000ull;
  return y > 32768ull;
}

QString hexColor(const QColor& c) {
  QColor n = c.toRgb();
  return QString::asprintf("#%02x%02x%02x", n.red(), n.green(), n.blue());
}

QString stateColor(int state) {
  switch (state) {
  case 1: return QStringLiteral("success");
  case 3: return QStringLiteral("warning");
  case 4: return QStringLiteral("error");
  default: return QStringLiteral("placeholder");
  }
}

QColor blend(const QColor& base, const QColor& tint) {
  QRgba64 b = base.rgba64().premultiplied();
  QRgba64 t = tint.rgba64().premultiplied();
  const unsigned k = 65535u - t.alpha();
  auto ch = [k](unsigned tc, unsigned bc) { return (tc + bc * k / 65535u) >> 8; };
  unsigned r = ch(t.red(), b.red()), g = ch(t.green(), b.green()), bl = ch(t.blue(), b.blue()),
           a = ch(t.alpha(), b.alpha());
  // The result is premultiplied 8-bit; QColor holds straight alpha.
  QRgb pm = qRgba(r, g, bl, a);
  return QColor::fromRgba(qUnpremultiply(pm));
}

// ---- current theme and variant ----

const theme& currentTheme() { return *currentThemePtr(); }

std::shared_ptr<const theme> currentThemePtr() {
  std::lock_guard lock(gMu);
  if (!gTheme) gTheme = Theme();
  return gTheme;
}

void setCurrentTheme(std::shared_ptr<const theme> t) {
  {
    std::lock_guard lock(gMu);
    gTheme = std::move(t);
  }
  if (gInstalled) applyTheme();
}

variant currentVariant() {
  {
    std::lock_guard lock(gMu);
    if (gForced) return *gForced;
  }
  return systemVariant();
}

void forceVariant(std::optional<variant> v) {
  {
    std::lock_guard lock(gMu);
    gForced = v;
  }
  if (qApp) applyTheme();
  else emit themeNotifier::instance()->changed();
}

themeScope::themeScope(std::shared_ptr<const theme> t, QWidget* child, QWidget* parent)
    : QWidget(parent), theme_(std::move(t)) {
  auto* l = new QGridLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  if (child) l->addWidget(child, 0, 0);
}

const theme& themeOf(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget())
    if (auto* s = qobject_cast<const themeScope*>(p)) return s->scoped();
  return currentTheme();
}

QColor themeColor(const QWidget* w, const QString& name) { return themeOf(w).color(name, currentVariant()); }

float themeSize(const QWidget* w, const QString& name) { return themeOf(w).size(name); }

themeNotifier* themeNotifier::instance() {
  static themeNotifier* n = new themeNotifier;
  return n;
}

// ---- Qt's own widgets ----

namespace {

// "#rrggbb", or "#aarrggbb" when not opaque: Qt's sheet parser reads a hex
// colour as one token, a third of the work of an rgba() call.
QString css(const QColor& c) {
  if (c.alpha() == 255) return QString::asprintf("#%02x%02x%02x", c.red(), c.green(), c.blue());
  return QString::asprintf("#%02x%02x%02x%02x", c.alpha(), c.red(), c.green(), c.blue());
}

QPalette qpaletteFor(const theme& t, variant v) {
  auto c = [&](const char* n) { return t.color(QString::fromLatin1(n), v); };
  QPalette p;
  for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Window, c("background"));
    p.setColor(g, QPalette::WindowText, c("foreground"));
    p.setColor(g, QPalette::Base, c("inputBackground"));
    p.setColor(g, QPalette::AlternateBase, c("wizCard"));
    p.setColor(g, QPalette::Text, c("foreground"));
    p.setColor(g, QPalette::Button, c("button"));
    p.setColor(g, QPalette::ButtonText, c("foreground"));
    p.setColor(g, QPalette::BrightText, c("foregroundOnPrimary"));
    p.setColor(g, QPalette::PlaceholderText, c("placeholder"));
    p.setColor(g, QPalette::Highlight, c("primary"));
    p.setColor(g, QPalette::HighlightedText, c("foregroundOnPrimary"));
    p.setColor(g, QPalette::Link, c("hyperlink"));
    p.setColor(g, QPalette::LinkVisited, c("hyperlink"));
    p.setColor(g, QPalette::ToolTipBase, c("overlayBackground"));
    p.setColor(g, QPalette::ToolTipText, c("foreground"));
    p.setColor(g, QPalette::Light, blend(c("button"), c("hover")));
    p.setColor(g, QPalette::Midlight, c("inputBorder"));
    p.setColor(g, QPalette::Mid, c("inputBorder"));
    p.setColor(g, QPalette::Dark, c("inputBorder"));
    p.setColor(g, QPalette::Shadow, c("shadow"));
  }
  QColor dis = blend(c("background"), c("disabled"));
  p.setColor(QPalette::Disabled, QPalette::WindowText, dis);
  p.setColor(QPalette::Disabled, QPalette::Text, dis);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, dis);
  p.setColor(QPalette::Disabled, QPalette::Button, c("disabledButton"));
  return p;
}

// Watches the system's light/dark setting and re-applies the theme.
class themeWatch : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    // Qt sends ThemeChange to every window; one re-apply covers them all.
    if (e->type() == QEvent::ThemeChange && !busy) schedule();
    return QObject::eventFilter(o, e);
  }
  void schedule() {
    if (pending) return;
    pending = true;
    QMetaObject::invokeMethod(this, [this] {
      pending = false;
      busy = true;
      readSystem();
      applyTheme();
      busy = false;
    }, Qt::QueuedConnection);
  }
  static void readSystem() {
    // Our palette masks the system's; drop it for a moment to read the
    // platform's own window colour.
    if (!gInstalled) {
      systemWindow = QGuiApplication::palette().color(QPalette::Window);
      return;
    }
    QApplication::setPalette(QPalette());
    systemWindow = QGuiApplication::palette().color(QPalette::Window);
  }
  bool pending = false;
  bool busy = false;
};

QPointer<themeWatch> gWatch;

} // namespace

namespace {
// Style sheets take images only from files or resources: the combo box's
// arrow and the check box's tick are outline icons written recoloured into
// a private folder.
QString iconFile(const QString& name, const QColor& c) {
  static QTemporaryDir dir;
  if (!dir.isValid()) return {};
  const QString path = dir.filePath(QStringLiteral("%1-%2.svg").arg(name, hexColor(c).mid(1)));
  if (!QFile::exists(path)) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(tablerIcon(name, QString()).contentFor(c));
  }
  return path;
}
} // namespace

namespace {

// The look of Qt's own widgets, in parts. The application sheet is all of
// them; a widget that needs rules carries only its own part, so the many
// widgets that need none (labels, containers, the kit's own) are drawn by
// the plain style rather than through Qt's style-sheet machinery, which
// costs every widget under a sheet its rule look-ups at each polish and
// paint.
struct sheetParts {
  QString buttons, inputs, menu, tip, scrollArea, scroll, line, checks, dialog, slider;
  QString tools;  // the window's flat tool buttons (accordion headers); dialogs keep Fusion's
  QString textView;  // what a text view with rules of its own keeps of the inputs' rules
  QString full() const {
    return buttons + inputs + menu + tip + scrollArea + scroll + line + checks + dialog + slider;
  }
};

sheetParts partsFor(const theme& t, variant v) {
  auto c = [&](const char* n) { return css(t.color(QString::fromLatin1(n), v)); };
  auto cb = [&](const char* a, const char* b) {
    return css(blend(t.color(QString::fromLatin1(a), v), t.color(QString::fromLatin1(b), v)));
  };
  moveOnTheme mo;
  auto m = [&](const char* n) { return css(mo.color(QString::fromLatin1(n), v)); };
  auto mb = [&](const char* a, const char* b) {
    return css(blend(mo.color(QString::fromLatin1(a), v), mo.color(QString::fromLatin1(b), v)));
  };
  const QString r = QString::number(int(t.size(QStringLiteral("inputRadius"))));
  sheetParts s;
  s.buttons = QString(R"(
QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: 6px 14px; min-height: 22px; }
QPushButton:hover { background: %4; }
QPushButton:pressed { background: %5; }
QPushButton:disabled { background: %6; color: %7; }
QPushButton[importance="high"] { background: %8; color: %9; }
QPushButton[importance="high"]:hover { background: %10; }
QPushButton[importance="high"]:disabled { background: %6; color: %7; }
QPushButton[importance="low"] { background: transparent; }
QPushButton[importance="low"]:hover { background: %11; }
QPushButton[importance="low"]:pressed { background: %12; }
QPushButton[importance="low"]:disabled { background: transparent; color: %7; }
)")
                  .arg(c("button"), c("foreground"), r, cb("button", "hover"), cb("button", "pressed"),
                       c("disabledButton"), cb("background", "disabled"), c("primary"), c("foregroundOnPrimary"))
                  .arg(cb("primary", "hover"), c("hover"), c("pressed"));
  s.buttons += QString(R"(
QPushButton[moveOn="true"] { background: %1; color: %2; }
QPushButton[moveOn="true"]:hover { background: %3; }
QPushButton[moveOn="true"]:disabled { background: %4; color: %5; }
)")
                   .arg(m("primary"), m("foregroundOnPrimary"), mb("primary", "hover"), m("disabledButton"),
                        m("disabled"));
  // A flat tool button over a clear background: Fusion blends its hover
  // panel from the button colour, which a scroll area's clear palette
  // turns into a solid black bar.
  s.tools = QString(R"(
QToolButton { background: transparent; color: %1; border: none; border-radius: %2px; padding: 4px 6px; }
QToolButton:hover { background: %3; }
QToolButton:pressed { background: %4; }
QToolButton:focus { border: 1px solid %5; padding: 3px 5px; }
)")
                .arg(c("foreground"), r, c("hover"), c("pressed"), c("primary"));
  s.inputs = QString(R"(
QLineEdit, QComboBox, QSpinBox, QPlainTextEdit, QTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; padding: 4px 6px; selection-background-color: %5; }
QLineEdit:focus, QComboBox:focus, QSpinBox:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 1px solid %5; }
QLineEdit:disabled, QComboBox:disabled { color: %6; }
QComboBox::drop-down { border: none; width: 22px; subcontrol-origin: padding; subcontrol-position: center right; }
QComboBox::down-arrow { image: url(%8); width: 14px; height: 14px; }
QComboBox QAbstractItemView { background: %7; color: %2; border: 1px solid %3; selection-background-color: %9; selection-color: %2; }
)")
                 .arg(c("inputBackground"), c("foreground"), c("inputBorder"), r, c("primary"),
                      cb("background", "disabled"), c("menuBackground"),
                      iconFile(QStringLiteral("chevron-down"), t.color(QStringLiteral("foreground"), v)),
                      c("selection"));
  s.textView = QString(R"(
QPlainTextEdit, QTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; padding: 4px 6px; selection-background-color: %5; }
)")
                   .arg(c("inputBackground"), c("foreground"), c("inputBorder"), r, c("primary"));
  s.menu = QString(R"(QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; padding: 4px; }
QMenu::item { padding: 5px 18px; border-radius: %4px; }
QMenu::item:selected { background: %5; }
QMenu::separator { height: 1px; background: %6; margin: 4px 6px; }
)")
               .arg(c("menuBackground"), c("foreground"), c("inputBorder"), r, c("selection"), c("separator"));
  s.tip = QString(R"(
QToolTip { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; padding: 4px; }
)")
              .arg(c("overlayBackground"), c("foreground"), c("inputBorder"), r);
  s.scrollArea = QStringLiteral(R"(QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
)");
  s.scroll = QString(R"(QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: %1; border-radius: 3px; min-height: 24px; min-width: 24px; margin: 2px; }
QScrollBar::handle:hover { background: %2; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)")
                 .arg(cb("background", "disabled"), c("scrollBar"));
  s.line = QString(R"(QFrame[frameShape="4"], QFrame[frameShape="5"] { color: %1; }
)")
               .arg(c("separator"));
  s.checks = QString(R"(QCheckBox, QRadioButton { spacing: 8px; }
QCheckBox::indicator, QRadioButton::indicator { width: 14px; height: 14px; border: 1px solid %1; background: %2; }
QCheckBox::indicator { border-radius: 3px; }
QRadioButton::indicator { border-radius: 8px; }
QCheckBox::indicator:checked { background: %3; border-color: %3; image: url(%4); }
QRadioButton::indicator:checked { border-color: %3; background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 %5, stop:0.45 %5, stop:0.55 %3, stop:1 %3); }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: %6; background: transparent; }
QCheckBox:disabled, QRadioButton:disabled { color: %6; }
)")
                 .arg(c("placeholder"), c("inputBackground"), c("primary"),
                      iconFile(QStringLiteral("check"), t.color(QStringLiteral("foregroundOnPrimary"), v)),
                      c("foregroundOnPrimary"), cb("background", "disabled"));
  s.dialog = QString(R"(QDialog { background: %1; }
)")
                 .arg(c("overlayBackground"));
  // The slider: Fusion draws its groove and handle in shades of the window
  // colour, which all but vanish on a dark card. Here the run up to the
  // handle and the handle itself are "primary" and the rest of the groove
  // is "placeholder", as plain on a light card as on a dark one.
  s.slider = QString(R"(
QSlider:horizontal { min-height: 20px; }
QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }
QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %2; }
QSlider::add-page:horizontal { height: 4px; border-radius: 2px; background: %1; }
QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0; border-radius: 8px; background: %2; }
QSlider::handle:horizontal:hover { background: %3; }
QSlider::handle:horizontal:focus { width: 12px; height: 12px; margin: -6px 0; border: 2px solid %4; border-radius: 8px; }
QSlider::sub-page:horizontal:disabled, QSlider::handle:horizontal:disabled { background: %5; }
QSlider::add-page:horizontal:disabled { background: %6; }
)")
                 .arg(c("placeholder"), c("primary"), cb("primary", "hover"), c("foreground"),
                      cb("background", "disabled"), c("inputBorder"));
  return s;
}

// The parts of the current theme and variant, made at their first use after
// each change.
std::optional<sheetParts> gParts;
const sheetParts& currentParts() {
  if (!gParts) gParts = partsFor(currentTheme(), currentVariant());
  return *gParts;
}

// Which part a widget carries: its kind's rules, plus those of what it
// makes of its own (a text input's scroll bars and context menu). Windows
// other than the main one (dialogs, menus, tool tips) are few and carry the
// whole sheet, for the Qt widgets inside them.
const char* const kPartName = "kitSheet";
const char* const kOwnName = "kitOwnSheet";

enum class part { none, all, button, input, textView, scroll, check, slider, line, tool };

part partOf(const QWidget* w) {
  if (w->isWindow() &&
      (qobject_cast<const QDialog*>(w) || qobject_cast<const QMenu*>(w) || w->windowType() == Qt::ToolTip))
    return part::all;
  if (qobject_cast<const QPushButton*>(w)) return part::button;
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
      qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
      qobject_cast<const QTextEdit*>(w))
    return part::input;
  if (qobject_cast<const QScrollBar*>(w)) return part::scroll;
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) return part::check;
  if (qobject_cast<const QSlider*>(w)) return part::slider;
  if (auto* t = qobject_cast<const QToolButton*>(w); t && t->autoRaise()) return part::tool;
  if (auto* f = qobject_cast<const QFrame*>(w);
      f && (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine))
    return part::line;
  return part::none;
}

// A button's rules for its importance and kind alone: each widget's sheet
// is parsed on its own, and the rules for the other importances would never
// match it. setImportance() puts them again when the importance changes.
QString buttonRules(const QString& all, const QWidget* b) {
  const QString importance = b->property("importance").toString();
  const QString mine = QStringLiteral("[importance=\"%1\"]").arg(importance);
  const bool moveOn = b->property("moveOn").toBool();
  QString out;
  for (QStringView line : QStringView(all).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const bool other = line.contains(QLatin1String("[importance=")) && !line.contains(mine);
    if (other || (line.contains(QLatin1String("[moveOn=")) && !moveOn)) continue;
    out += line;
    out += QLatin1Char('\n');
  }
  return out;
}

// Tool tips, the only rule a widget's own window needs, are left to the
// windows: no Qt widget in the main window has one.
QString sheetOf(part p, const QWidget* w) {
  const sheetParts& s = currentParts();
  switch (p) {
  case part::all: return s.full();
  case part::button: return buttonRules(s.buttons, w);
  case part::input: return s.inputs + s.menu + s.scroll;
  case part::textView: return s.textView + s.menu + s.scroll;
  case part::scroll: return s.scroll;
  case part::check: return s.checks;
  case part::slider: return s.slider;
  case part::line: return s.line;
  case part::tool: return s.tools;
  case part::none: break;
  }
  return {};
}

void putSheet(QWidget* w, part p, const QString& own) {
  w->setProperty(kPartName, int(p));
  w->setStyleSheet(sheetOf(p, w) + own);
}

// What the sheet's "QScrollArea { background: transparent; border: none; }"
// and "QScrollArea > QWidget > QWidget { background: transparent; }" do,
// done directly: neither the area, its viewport nor the widget it scrolls
// paints a background, and the widgets inside see the same clear colours.
void clearPalette(QWidget* w, bool embedded) {
  QPalette p = w->palette();
  for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setBrush(g, QPalette::Base, Qt::transparent);
    p.setBrush(g, QPalette::Button, Qt::transparent);
    p.setBrush(g, QPalette::Window, embedded ? QBrush(Qt::NoBrush) : QBrush(Qt::transparent));
  }
  w->setPalette(p);
  w->setAutoFillBackground(false);
}

void clearScrolled(QWidget* content) {
  if (content && !content->property(kPartName).isValid()) {
    content->setProperty(kPartName, int(part::none));
    clearPalette(content, false);
  }
}

void clearScrollArea(QScrollArea* a) {
  a->setFrameShape(QFrame::NoFrame);
  clearPalette(a, true);
  clearPalette(a->viewport(), true);
  clearScrolled(a->widget());
}

// A piece of item text shaped once.
struct shapedItem {
  std::unique_ptr<QTextLayout> layout;
};

// The shaped line of a piece of item text (a button's, a check box's
// label), or null when the painter would do more with it than place one
// plain line: several lines, tabs, mnemonics, right-to-left text, or a line
// that does not fit and is clipped.
shapedItem* itemLine(const QPainter& p, const QRect& r, int flags, const QString& text, QPalette::ColorRole role) {
  constexpr int plain = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom |
                        Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextHideMnemonic;
  if (text.isEmpty() || role == QPalette::NoRole || (flags & ~plain) || p.layoutDirection() == Qt::RightToLeft ||
      (p.layoutDirection() == Qt::LayoutDirectionAuto && text.isRightToLeft()))
    return nullptr;
  for (QChar c : text)
    if (c == QLatin1Char('&') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
        c == QChar::LineSeparator || c == QChar(0x9c))
      return nullptr;
  static QHash<QString, std::shared_ptr<shapedItem>> lines;
  const QFont& f = p.font();
  const QString key = f.key() + QLatin1Char('/') + QString::number(p.device() ? p.device()->logicalDpiY() : 0) +
                      QLatin1Char('/') + text;
  auto it = lines.constFind(key);
  if (it == lines.constEnd()) {
    if (lines.size() >= 512) lines.clear();
    it = lines.insert(key, std::make_shared<shapedItem>(shapedItem{oneLine(text, f, Qt::LeftToRight, 0x01000000)}));
  }
  const QTextLayout* l = (*it)->layout.get();
  if (l->lineCount() != 1) return nullptr;
  const QTextLine line = l->lineAt(0);
  const QPointF at = oneLineAt(line, r, Qt::Alignment(flags));
  if (!QRectF(r).contains(QRectF(at, QSizeF(line.naturalTextWidth(), line.ascent() + line.descent())))) return nullptr;
  return it->get();
}

// Fusion, with each widget's part put on it as it is polished.
class partStyle : public QProxyStyle {
public:
  // Item text as Fusion draws it, from a line shaped once: a painter lays
  // the text out anew at each paint, and a page's buttons and boxes paint
  // again at every change of page.
  void drawItemText(QPainter* p, const QRect& r, int flags, const QPalette& pal, bool enabled, const QString& text,
                    QPalette::ColorRole role) const override {
    // Disabled text is left to Fusion, which has ways of its own with it.
    shapedItem* s = enabled ? itemLine(*p, r, flags, text, role) : nullptr;
    if (!s) return QProxyStyle::drawItemText(p, r, flags, pal, enabled, text, role);
    const QPen saved = p->pen();
    p->setPen(QPen(pal.brush(role), saved.widthF()));
    drawLines(*p, *s->layout, 1, oneLineAt(s->layout->lineAt(0), r, Qt::Alignment(flags)));
    p->setPen(saved);
  }
  using QProxyStyle::QProxyStyle;
  void polish(QWidget* w) override {
    QProxyStyle::polish(w);
    // A scroll area is drawn without a frame, under the sheet as here, so
    // it could never show that it has the focus: it is no Tab stop. Tab
    // goes to what it holds, which it scrolls into view.
    if (auto* a = qobject_cast<QScrollArea*>(w)) a->setFocusPolicy(Qt::NoFocus);
    // A widget under a sheet already (its own, or one above it) takes its
    // rules from there.
    if (w->style() != this || !w->styleSheet().isEmpty()) return;
    if (auto* a = qobject_cast<QScrollArea*>(w)) return clearScrollArea(a);
    if (QWidget* vp = w->parentWidget())
      if (auto* a = qobject_cast<QScrollArea*>(vp->parentWidget()); a && a->viewport() == vp)
        return clearScrolled(w);
    if (part p = partOf(w); p != part::none) {
      putSheet(w, p, QString());
    }
  }
  using QProxyStyle::polish;
};

} // namespace

QString styleSheetFor(const theme& t, variant v) { return partsFor(t, v).full(); }

void setOwnSheet(QWidget* w, const QString& own) {
  w->setProperty(kOwnName, own);
  putSheet(w, part::textView, own);
}
QString partSheet(const QWidget* w) { return sheetOf(partOf(w), w); }

void setImportance(QWidget* button, importance i) {
  const char* v = i == importance::high ? "high" : i == importance::low ? "low" : "medium";
  if (button->property("importance").toString() == QLatin1String(v)) return;
  button->setProperty("importance", QString::fromLatin1(v));
  // A button not polished yet takes its rules when it is; one with a sheet
  // already polished again under it would be styled twice over, and again
  // each time it moves to another parent.
  if (button->property(kPartName).toInt() == int(part::button)) {
    putSheet(button, part::button, QString());
  } else if (button->testAttribute(Qt::WA_WState_Polished)) {
    button->style()->unpolish(button);
    button->style()->polish(button);
  }
  button->update();
}

void applyTheme() {
  if (!qApp) {
    emit themeNotifier::instance()->changed();
    return;
  }
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app) {
    QApplication::setPalette(qpaletteFor(currentTheme(), currentVariant()));
    gParts.reset();
    for (QWidget* w : QApplication::allWidgets()) {
      const QVariant p = w->property(kPartName);
      if (p.isValid() && part(p.toInt()) != part::none) putSheet(w, part(p.toInt()), w->property(kOwnName).toString());
    }
  }
  emit themeNotifier::instance()->changed();
  if (app)
    for (QWidget* w : QApplication::allWidgets()) w->update();
}

void installTheme(QApplication& app) {
  if (!gWatch) {
    gWatch = new themeWatch(&app);
    themeWatch::readSystem();
    app.installEventFilter(gWatch);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QObject::connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, gWatch,
                     [] { gWatch->schedule(); });
#endif
  }
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(new partStyle(fusion));
  QFont f = QApplication::font();
  f.setPixelSize(int(currentTheme().size(QStringLiteral("text"))));
  QApplication::setFont(f);
  gInstalled = true;
  applyTheme();
}

} // namespace kit
