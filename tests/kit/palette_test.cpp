// The palette: table choice, fall-through names, sizes, colour helpers.
#include "kit/palette.h"

#include <gtest/gtest.h>

#include "../fixtures/qtapp.h"

#include <QApplication>
#include <QPushButton>

using namespace kit;

namespace {

// A base theme whose background we choose, and which answers a marker
// colour for every other name so fall-through is visible.
class fixedBase : public theme {
public:
  explicit fixedBase(QColor bg) : bg_(bg) {}
  QColor color(const QString& name, variant) const override {
    if (name == QLatin1String("background")) return bg_;
    return QColor(1, 2, 3);
  }
  // Only padding gets 4, so a size of 4 shows the base was asked, and a known size other than 99
  // shows the palette answered by itself.
  float size(const QString& name) const override { return name == QLatin1String("padding") ? 4 : 99; }

private:
  QColor bg_;
};

// Alpha goes last, in the order colorFrom reads, whereas Qt's own QColor::HexArgb name puts it
// first.
QString hex8(const QColor& c) {
  return QString::asprintf("#%02X%02X%02X%02X", c.red(), c.green(), c.blue(), c.alpha());
}

} // namespace

TEST(KitPalette, TablesHoldThe34NamesAnd20OfOurOwn) {
  // The sizes are asserted, not just expected, because the loop below uses one index for both
  // tables and would read past the end of a shorter one.
  ASSERT_EQ(darkColors().size(), 34u);
  ASSERT_EQ(lightColors().size(), 34u);
  for (size_t i = 0; i < darkColors().size(); ++i) EXPECT_EQ(darkColors()[i].first, lightColors()[i].first);
  EXPECT_EQ(wizColors().size(), 20u);
  EXPECT_EQ(hex8(colorFrom("#FFFFFF1A")), "#FFFFFF1A");
  EXPECT_FALSE(colorFrom("#12345").isValid());
}

TEST(KitPalette, TableChosenByBackgroundLightnessAtTheBoundary) {
  // (299 R + 587 G + 114 B) / 1000 on 16-bit channels: exactly 32768 is dark.
  struct {
    // Sixteen bits are needed to reach the boundary: 8-bit greys 127 and 128 widen to 32639 and
    // 32896, stepping over 32768.
    quint16 grey;
    bool light;
  } cases[] = {{32768, false}, {32769, true}, {0, false}, {65535, true}};
  for (auto c : cases) {
    // The weights add up to 1000, so for a grey the weighted sum is the channel value itself:
    // 32768 stays 32768.
    QColor bg = QColor::fromRgba64(c.grey, c.grey, c.grey);
    EXPECT_EQ(isLight(bg), c.light) << c.grey;
    palette p(std::make_shared<fixedBase>(bg));
    // The variant passed here is dark and in the next check light, yet both expect the table that
    // fits the background: the background decides, not the argument.
    EXPECT_EQ(p.color("hyperlink", variant::dark), colorFrom(c.light ? "#296FF6" : "#86B6EF")) << c.grey;
    EXPECT_EQ(p.color("wizCard", variant::light), colorFrom(c.light ? "#F6F6F4" : "#202023")) << c.grey;
  }
  // A weighted case: pure green at 16-bit 55824 gives 587*55824/1000 = 32768 (cut down): dark.
  EXPECT_FALSE(isLight(QColor::fromRgba64(0, 55824, 0)));
  // One step more gives 587 * 55825 / 1000 = 32769 after cutting down, just past the boundary, so
  // it counts as light.
  EXPECT_TRUE(isLight(QColor::fromRgba64(0, 55825, 0)));
}

TEST(KitPalette, NamesInNeitherTableAnswerTheBase) {
  palette p(std::make_shared<fixedBase>(Qt::white));
  for (const char* n : {"hover", "focus", "pressed", "shadow", "disabled", "scrollBar", "no-such-name"})
    EXPECT_EQ(p.color(n, variant::light), QColor(1, 2, 3)) << n;
  // The base would answer 99 for this and the two radii below, so these values must come from the
  // palette's own sizes.
  EXPECT_EQ(p.size("wizSmall"), 13);
  EXPECT_EQ(p.size("inputRadius"), 5);
  EXPECT_EQ(p.size("selectionRadius"), 5);
  EXPECT_EQ(p.size("padding"), 4);
  // The real default theme underneath answers every toolkit name it knows.
  auto t = Theme();
  EXPECT_EQ(t->color("background", variant::dark), colorFrom("#171718"));
  EXPECT_EQ(t->color("primary", variant::light), t->color("hyperlink", variant::light));
  // A non-zero alpha tells a known name from an unknown one, which the next line shows to be fully
  // transparent.
  EXPECT_GT(t->color("hover", variant::dark).alpha(), 0);
  EXPECT_EQ(t->color("unknown-name", variant::dark).alpha(), 0);
}

TEST(KitPalette, MoveOnThemeFixedColours) {
  ensureApp();
  moveOnTheme m;
  for (auto v : {variant::light, variant::dark}) {
    forceVariant(v);
    EXPECT_EQ(hex8(m.color("hover", v)), "#FFFFFF18");
    EXPECT_EQ(m.color("primary", v), colorFrom("#1C5CAB"));
    EXPECT_EQ(m.color("foregroundOnPrimary", v), QColor(255, 255, 255));
    // A name this theme does not fix is answered by the current theme, so the expected value is
    // asked for rather than written out.
    EXPECT_EQ(m.color("wizCard", v), currentTheme().color("wizCard", v));
  }
  EXPECT_EQ(m.color("disabled", variant::light), colorFrom("#8A8984"));
  EXPECT_EQ(m.color("disabled", variant::dark), colorFrom("#8F8E88"));
  EXPECT_EQ(m.color("disabledButton", variant::light), colorFrom("#E4E4E1"));
  EXPECT_EQ(m.color("disabledButton", variant::dark), colorFrom("#26262A"));
  // The loop leaves dark forced, and the setting lives outside this test, so it is cleared for the
  // tests that follow.
  forceVariant(std::nullopt);
}

TEST(KitPalette, SmallColourFunctions) {
  // The alpha byte 1A is dropped and the letters come out in lower case.
  EXPECT_EQ(hexColor(colorFrom("#296FF61A")), "#296ff6");
  EXPECT_EQ(stateColor(1), "success");
  EXPECT_EQ(stateColor(3), "warning");
  EXPECT_EQ(stateColor(4), "error");
  EXPECT_EQ(stateColor(0), "placeholder");
  EXPECT_EQ(stateColor(2), "placeholder");
  // blend: alpha 0 leaves the base, an opaque tint replaces it, a half tint mixes.
  QColor base = colorFrom("#202023");
  EXPECT_EQ(blend(base, QColor(255, 0, 0, 0)), base);
  EXPECT_EQ(blend(base, colorFrom("#296FF6")), colorFrom("#296FF6"));
  // Each channel becomes about 255 * 128 / 255 = 128; the tolerance of 1 below allows for
  // rounding.
  QColor mid = blend(QColor(0, 0, 0), QColor(255, 255, 255, 128));
  EXPECT_NEAR(mid.red(), 128, 1);
  EXPECT_EQ(mid.alpha(), 255);
  // Over transparent, the tint alone remains.
  EXPECT_EQ(blend(QColor(0, 0, 0, 0), colorFrom("#FFFFFF0F")).alpha(), 0x0F);
}

TEST(KitPalette, VariantSwitchRecoloursThroughTheApplication) {
  ensureApp();
  installTheme(*qobject_cast<QApplication*>(qApp));
  QPushButton b;
  // Qt polishes a widget when it is first shown, and this one never is, so the polish is asked for
  // here, before its style sheet is read.
  b.ensurePolished();
  forceVariant(variant::dark);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), colorFrom("#171718"));
  EXPECT_TRUE(b.styleSheet().contains("border-radius: 5px"));
  // This copy keeps the dark sheet for comparison after the switch changes the button's own.
  const QString dark = b.styleSheet();
  forceVariant(variant::light);
  EXPECT_NE(b.styleSheet(), dark) << "a polished button follows the variant";
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), colorFrom("#FFFFFF"));
  EXPECT_EQ(QApplication::palette().color(QPalette::Link), colorFrom("#296FF6"));
  forceVariant(std::nullopt);
}

TEST(KitPalette, ThemeScopeGovernsItsSubtree) {
  ensureApp();
  forceVariant(variant::dark);
  auto* inner = new QWidget;
  themeScope scope(std::make_shared<moveOnTheme>(), inner);
  // It has no parent and lies outside the scope's subtree, so it must still get the application's
  // theme while the scope is alive.
  QWidget outside;
  EXPECT_EQ(themeColor(inner, "primary"), colorFrom("#1C5CAB"));
  EXPECT_EQ(themeColor(&outside, "primary"), colorFrom("#296FF6"));
  forceVariant(std::nullopt);
}
