// Kit widgets: panels, pills, bars, stepper, choice cards, segmented control,
// outline button, notices and tips.
#include "kit/kit.h"
#include "kit/wraptext.h"

#include <gtest/gtest.h>

#include "../fixtures/pixels.h"
#include "../fixtures/qtapp.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <functional>

using namespace kit;

namespace {

class Kit : public ::testing::Test {
protected:
  void SetUp() override {
    ensureApp();
    installTheme(*qobject_cast<QApplication*>(qApp));
    forceVariant(variant::dark);
  }
  void TearDown() override { forceVariant(std::nullopt); }
};

} // namespace

TEST_F(Kit, PanelGeometryAndRadius) {
  auto* content = new QWidget;
  panel p(content);
  p.fill = "wizCard";
  p.resize(20, 60);  // narrower than 2 × padX
  p.layout()->activate();
  EXPECT_EQ(content->width(), 0);
  p.radius = -1;
  p.resize(200, 30);
  EXPECT_FLOAT_EQ(p.cornerRadius(), 15);
  p.resize(200, 50);
  EXPECT_FLOAT_EQ(p.cornerRadius(), 25);
  p.setTint("hover");
  EXPECT_EQ(p.drawnFill(), blend(colorFrom("#202023"), themeColor(&p, "hover")));
  p.setColors("", "", 0);
  p.setTint("");
  EXPECT_EQ(p.drawnFill().alpha(), 0);
}

TEST_F(Kit, APanelLooksAsItsAntialiasedOutlineDrawnWhole) {
  // A panel is drawn from the nine pieces of a small drawing of its shape;
  // every pixel must match the shape drawn whole, at any size, with and
  // without a ring, for a pill's radius and for one too small to cut.
  struct shape {
    int w, h;
    const char* ring;
    float radius, ringWidth;
  };
  for (const shape& c : {shape{300, 120, "wizRing", 8, 1}, shape{40, 40, "", 8, 1}, shape{200, 30, "wizRing", -1, 1},
                         shape{17, 17, "wizRing", 8, 1}, shape{500, 61, "", 3, 1}, shape{90, 70, "inputBorder", 12, 2},
                         shape{8, 6, "wizRing", 8, 1}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " ring " << c.ring << " radius " << c.radius);
    panel p;
    p.fill = QStringLiteral("wizCard");
    p.ring = QString::fromLatin1(c.ring);
    p.radius = c.radius;
    p.ringWidth = c.ringWidth;
    p.setPad(0, 0);  // else its layout holds it at its padding's size
    p.resize(c.w, c.h);
    const QColor behind(40, 90, 160);
    QImage got(c.w, c.h, QImage::Format_ARGB32_Premultiplied), want = got;
    got.fill(behind);
    want.fill(behind);
    p.render(&got, QPoint(), QRegion(), QWidget::RenderFlags());
    {
      QPainter q(&want);
      q.setRenderHint(QPainter::Antialiasing);
      const bool ringed = !p.ring.isEmpty();
      const qreal half = ringed ? c.ringWidth / 2.0 : 0.0;
      QRectF r = QRectF(0, 0, c.w, c.h).adjusted(half, half, -half, -half);
      qreal rad = qMax<qreal>(0, qMin<qreal>(p.cornerRadius(), qMin(r.width(), r.height()) / 2.0 + half) - half);
      if (c.radius < 0) rad = r.height() / 2.0;
      q.setPen(ringed ? QPen(themeColor(&p, p.ring), c.ringWidth) : QPen(Qt::NoPen));
      q.setBrush(p.drawnFill());
      q.drawRoundedRect(r, rad, rad);
    }
    int worst = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    EXPECT_LE(worst, 2);
  }
}

TEST_F(Kit, QuietTextAndPills) {
  quietText q("success", "wizSmall", true);
  EXPECT_EQ(q.font().pixelSize(), 13);
  q.SetColor("");
  EXPECT_EQ(q.colorName(), "placeholder");
  EXPECT_EQ(heading("T")->font().pixelSize(), 15);
  EXPECT_TRUE(heading("T")->font().bold());

  for (int look : {-1, 0, 7, 99}) EXPECT_EQ(pillLook(static_cast<pill>(look)).fill, "button") << look;
  EXPECT_EQ(pillLook(pill::ok).ink, "wizOKInk");
  EXPECT_TRUE(pillIcon(pill::primary).isNull());
  EXPECT_EQ(pillIcon(pill::warn).color, "wizWarnInk");

  // Set before it has a parent, it shows once it gets one, never as a
  // window of its own.
  QWidget holder;
  auto* loose = newChip();
  loose->set(pill::ok, "Ready");
  EXPECT_TRUE(loose->isHidden());
  EXPECT_FALSE(loose->isWindow() && loose->isVisible());
  loose->setParent(&holder);
  EXPECT_FALSE(loose->isHidden());
  auto* hidden = newChip();
  hidden->set(pill::ok, "Ready");
  hidden->set(pill::ok, "");
  hidden->setParent(&holder);
  EXPECT_TRUE(hidden->isHidden()) << "emptied before it got a parent, it stays hidden";

  chip& c = *new chip(&holder);
  EXPECT_TRUE(c.isHidden());
  c.set(pill::running, "Building");
  EXPECT_FALSE(c.isHidden());
  EXPECT_TRUE(c.spin->Running());
  EXPECT_FALSE(c.spinBox->isHidden());
  EXPECT_TRUE(c.icon->icon().isNull());
  c.set(pill::ok, "Ready");
  EXPECT_FALSE(c.spin->Running());
  EXPECT_TRUE(c.spinBox->isHidden());
  EXPECT_EQ(c.icon->icon().color, "wizOKInk");
  EXPECT_EQ(c.fill, "wizOKFill");
  EXPECT_EQ(c.Text(), "Ready");
  c.set(pill::bad, "");
  EXPECT_TRUE(c.isHidden());

  panel* b = badge(pill::ok, "Ready");
  EXPECT_FLOAT_EQ(b->radius, -1);
  EXPECT_TRUE(b->ring.isEmpty());
  EXPECT_EQ(b->fill, "wizOKFill");
  EXPECT_EQ(b->findChildren<iconView*>().size(), 0);
  delete b;
}

TEST_F(Kit, ThinBarValueAndSheen) {
  thinBar b(0);
  b.resize(500, 20);
  b.SetValue(-0.2);
  EXPECT_EQ(b.Value(), 0);
  b.show();  // the sheen runs only where it can be seen
  b.StartPulse();
  EXPECT_TRUE(b.running());
  b.SetValue(1.5);
  EXPECT_EQ(b.Value(), 1);
  EXPECT_FALSE(b.Pulse());
  EXPECT_FALSE(b.running());

  // Thickness 6 centred; a lower layout makes it thinner.
  EXPECT_FLOAT_EQ(b.thickness(), 6);
  EXPECT_DOUBLE_EQ(b.trackRect().top(), 7);
  b.resize(500, 3);
  EXPECT_FLOAT_EQ(b.thickness(), 3);
  b.resize(500, 6);

  // At value 0 the glint is a fifth of the width and crosses the whole track.
  b.SetValue(0);
  b.StartPulse();
  b.tick(0);
  EXPECT_DOUBLE_EQ(b.sheenRect().width(), 100);
  EXPECT_DOUBLE_EQ(b.sheenRect().left(), 0);
  b.tick(1);
  EXPECT_DOUBLE_EQ(b.sheenRect().left(), 400);
  // At 0.1 the sheen is as wide as the fill and stays put.
  b.SetValue(0.1);
  b.tick(0.5);
  EXPECT_DOUBLE_EQ(b.sheenRect().width(), 50);
  EXPECT_DOUBLE_EQ(b.sheenRect().left(), 0);
  EXPECT_DOUBLE_EQ(b.fillRect().width(), 50);
  // Hidden, the sheen rests; shown again with the pulse on, it resumes.
  b.show();
  b.hide();
  EXPECT_FALSE(b.running());
  EXPECT_TRUE(b.Pulse());
  b.show();
  EXPECT_TRUE(b.running());
  b.StopPulse();
  EXPECT_FALSE(b.running());
}

namespace {

// The animations under `root` that run now.
int runningAnimations(const QObject* root) {
  int n = 0;
  for (const QAbstractAnimation* a : root->findChildren<QAbstractAnimation*>())
    if (a->state() == QAbstractAnimation::Running) ++n;
  return n;
}

} // namespace

TEST_F(Kit, AnAnimationRunsOnlyWhileItsWidgetCanBeSeen) {
  // Each animated widget, started and stopped through its own calls; the
  // holder plays the page it sits on.
  struct row {
    const char* name;
    std::function<QWidget*()> make;
    std::function<void(QWidget*)> start, stop;
  };
  const row rows[] = {
      {"spinner", [] { return new spinner(14); }, [](QWidget* w) { static_cast<spinner*>(w)->Start(); },
       [](QWidget* w) { static_cast<spinner*>(w)->Stop(); }},
      {"thin bar", [] { return newThinBar(0); }, [](QWidget* w) { static_cast<thinBar*>(w)->StartPulse(); },
       [](QWidget* w) { static_cast<thinBar*>(w)->StopPulse(); }},
      {"chip", [] { return newChip(); }, [](QWidget* w) { static_cast<chip*>(w)->set(pill::running, "Checking"); },
       [](QWidget* w) { static_cast<chip*>(w)->set(pill::ok, "Ready"); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    QWidget holder;
    auto* col = new QVBoxLayout(&holder);
    QWidget* w = r.make();
    col->addWidget(w);

    r.start(w);  // started on a page not shown yet
    EXPECT_EQ(runningAnimations(&holder), 0);
    holder.show();
    EXPECT_EQ(runningAnimations(&holder), 1) << "shown, it moves";
    holder.hide();
    EXPECT_EQ(runningAnimations(&holder), 0) << "its page hidden, it rests";
    holder.show();
    EXPECT_EQ(runningAnimations(&holder), 1) << "shown again, it goes on";
    w->hide();
    EXPECT_EQ(runningAnimations(&holder), 0) << "hidden itself, it rests";
    w->show();
    EXPECT_EQ(runningAnimations(&holder), 1);

    holder.hide();
    r.stop(w);  // stopped out of sight: shown again, it stays still
    holder.show();
    EXPECT_EQ(runningAnimations(&holder), 0);
    r.start(w);
    EXPECT_EQ(runningAnimations(&holder), 1);
    r.stop(w);
    EXPECT_EQ(runningAnimations(&holder), 0);
  }
}

TEST_F(Kit, AChipSetAgainAlikeLaysNothingOutAndItsReadiedLookChangesNothing) {
  // The header sets its chip on every page change: set as it already is,
  // the chip must not make the row around it lay out again.
  struct counter : QObject {
    int layouts = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::LayoutRequest) ++layouts;
      return false;
    }
  } count;
  QWidget holder;
  auto* row = new QHBoxLayout(&holder);
  chip* c = newChip();
  row->addWidget(c);
  holder.show();
  c->set(pill::running, "Checking");
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  holder.installEventFilter(&count);

  c->set(pill::running, "Checking");
  QCoreApplication::processEvents();
  EXPECT_EQ(count.layouts, 0);
  EXPECT_TRUE(c->spin->Running());
  c->set(pill::ok, "Ready");
  QCoreApplication::processEvents();
  EXPECT_GT(count.layouts, 0) << "a new look is laid out";
  EXPECT_FALSE(c->spin->Running());
  EXPECT_TRUE(c->spinBox->isHidden());

  // Readied in another look, off screen: the chip stays as it is, and no
  // window opens for it.
  const qsizetype windows = QApplication::topLevelWidgets().size();
  c->prepareLook(pill::running, "Getting ready");
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
  EXPECT_EQ(c->kind, pill::ok);
  EXPECT_EQ(c->Text(), "Ready");
  EXPECT_FALSE(c->spin->Running());
  EXPECT_TRUE(c->spinBox->isHidden());
  // A hidden chip readied takes the look and stays hidden, and keeps it
  // while an empty text keeps it hidden: its first showing in that look
  // only shows it.
  chip hidden;
  hidden.prepareLook(pill::running, "Getting ready");
  EXPECT_TRUE(hidden.isHidden());
  EXPECT_EQ(hidden.kind, pill::running);
  EXPECT_EQ(hidden.Text(), "Getting ready");
  hidden.set(pill::neutral, "");
  EXPECT_TRUE(hidden.isHidden());
  EXPECT_EQ(hidden.Text(), "Getting ready");
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows + 1);  // itself, never shown
  EXPECT_FALSE(hidden.isVisible());
}

TEST_F(Kit, SegmentRounding) {
  struct {
    int n;
    double v;
    int filled;
  } cases[] = {{5, 0.5, 3}, {4, 0.5, 2}, {3, 2.0 / 3, 2}, {3, 0, 0}, {2, 0.25, 1}, {6, 0.24, 1}, {1, 1, 1}, {8, 0.0625, 1}};
  for (auto c : cases) {
    thinBar b(c.n);
    b.SetValue(c.v);
    EXPECT_EQ(b.filledSegments(), c.filled) << c.n << " at " << c.v;
  }
  thinBar b(4);
  b.resize(400, 6);
  auto r = b.segmentRects();
  ASSERT_EQ(r.size(), 4);
  // gap = padding / 2 = 3: (400 - 9) / 4 = 97.75 wide each
  EXPECT_DOUBLE_EQ(r[0].width(), 97.75);
  EXPECT_DOUBLE_EQ(r[1].left(), 100.75);
  EXPECT_DOUBLE_EQ(r[3].right(), 400);
}

TEST_F(Kit, Stepper) {
  stepper s;
  s.set(QStringList{"Your game", "Platforms", "Options"}, 1);
  EXPECT_EQ(s.bar->Segments(), 3);
  EXPECT_EQ(s.bar->filledSegments(), 2);
  auto l = s.labels();
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0]->colorName(), "foreground");
  EXPECT_EQ(l[1]->colorName(), "foreground");
  EXPECT_EQ(l[2]->colorName(), "placeholder");
  EXPECT_TRUE(l[1]->font().bold());
  EXPECT_FALSE(l[0]->font().bold());
  // The same steps with another current one keep their labels and move
  // the marks: forward, back, and back again.
  for (int cur : {2, 0, 1}) {
    SCOPED_TRACE(cur);
    s.set(QStringList{"Your game", "Platforms", "Options"}, cur);
    EXPECT_EQ(s.labels(), l);
    EXPECT_EQ(s.bar->filledSegments(), cur + 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(l[i]->colorName(), i <= cur ? "foreground" : "placeholder") << i;
      EXPECT_EQ(l[i]->font().bold(), i == cur) << i;
    }
  }
  s.set(QStringList{}, 0);
  EXPECT_EQ(s.bar->Segments(), 1);
  EXPECT_EQ(s.bar->filledSegments(), 1);
  EXPECT_TRUE(s.labels().isEmpty());
  s.set(QStringList{"a", "b"}, -1);
  EXPECT_EQ(s.bar->filledSegments(), 0);
  for (auto* q : s.labels()) EXPECT_EQ(q->colorName(), "placeholder");
}

TEST_F(Kit, ChoiceCardKeysTapsAndState) {
  int taps = 0;
  choiceCard c(platformIcon("windows"), "Windows", "An installer", true, [&] { ++taps; });
  c.resize(300, 100);
  c.show();
  // The offscreen platform has no active window, so focus arrives by event.
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&c, &in);
  for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(&c, Qt::Key(key));
  EXPECT_EQ(taps, 3);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
  QApplication::sendEvent(&c, &repeat);
  EXPECT_EQ(taps, 3) << "held, Space taps once";
  for (int key : {Qt::Key_A, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Down}) QTest::keyClick(&c, Qt::Key(key));
  EXPECT_EQ(taps, 3);
  QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(150, 50));
  EXPECT_EQ(taps, 4);

  EXPECT_EQ(c.markIcon().file, stockFile("checkOff"));
  c.setOn(true);
  EXPECT_EQ(c.markIcon().file, stockFile("checkOn"));
  EXPECT_EQ(c.markIcon().color, "primary");
  EXPECT_EQ(c.bg()->ring, "primary");
  EXPECT_FLOAT_EQ(c.bg()->ringWidth, 2);

  // Focus wins over hover.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&c, &enter);
  EXPECT_TRUE(c.hovered());
  ASSERT_TRUE(c.focused());
  EXPECT_EQ(c.bg()->tint, "focus");
  QApplication::sendEvent(&c, &out);
  EXPECT_EQ(c.bg()->tint, "hover");

  c.Disable();
  QApplication::sendEvent(&c, &in);
  for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(&c, Qt::Key(key));
  QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(150, 50));
  c.Tapped();
  EXPECT_EQ(taps, 4);
  EXPECT_TRUE(c.bg()->tint.isEmpty());
  EXPECT_EQ(c.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(c.titleText()->colorName(), "placeholder");
  EXPECT_EQ(c.markIcon().color, "disabled");
  c.Enable();
  EXPECT_EQ(c.cursor().shape(), Qt::PointingHandCursor);

  choiceCard single({}, "Fresh", "", false, nullptr);
  EXPECT_EQ(single.markIcon().file, stockFile("radioOff"));
  EXPECT_EQ(single.img(), nullptr);
  single.Tapped();  // no action: nothing happens
}

TEST_F(Kit, ChoiceCardIsFocusedOnlyByTheKeyboard) {
  // A window that becomes active gives its first tab stop focus by itself;
  // the first card must not look focused (nor take Space) before a key moves
  // focus to it.
  QWidget win;
  auto* l = new QVBoxLayout(&win);
  int taps = 0;
  auto* first = new choiceCard({}, "Fresh", "", false, [&] { ++taps; });
  auto* second = new choiceCard({}, "Update", "", false, nullptr);
  l->addWidget(first);
  l->addWidget(second);
  win.show();
  QApplication::setActiveWindow(&win);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
  QTest::qWait(10);
  EXPECT_FALSE(first->focused());
  EXPECT_TRUE(first->bg()->tint.isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
  QTest::keyClick(&win, Qt::Key_Space);
  EXPECT_EQ(taps, 0);
  QTest::keyClick(&win, Qt::Key_Tab);
  EXPECT_TRUE(first->focused());
  EXPECT_EQ(first->bg()->tint, "focus");
  QTest::keyClick(first, Qt::Key_Space);
  EXPECT_EQ(taps, 1);
}

TEST_F(Kit, AChoiceCardTurnedOffIsNoTabStop) {
  // A card that cannot be chosen here shows no focus and takes no tap: Tab
  // passes it by, as it passes a disabled Qt widget, and a card turned off
  // while focused hands the focus on.
  QWidget win;
  auto* l = new QVBoxLayout(&win);
  auto* first = new choiceCard({}, "Windows", "", true, nullptr);
  auto* off = new choiceCard({}, "macOS", "", true, nullptr);
  auto* last = new QPushButton("Back");
  for (QWidget* x : {static_cast<QWidget*>(first), static_cast<QWidget*>(off), static_cast<QWidget*>(last)})
    l->addWidget(x);
  off->Disable();
  win.show();
  QApplication::setActiveWindow(&win);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
  first->setFocus(Qt::TabFocusReason);
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), last) << "the card turned off is passed by";
  off->Enable();
  first->setFocus(Qt::TabFocusReason);
  QTest::keyClick(first, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), off);
  off->Disable();
  EXPECT_NE(QApplication::focusWidget(), off) << "turned off while focused, it hands the focus on";
}

TEST_F(Kit, SegmentedSelectTapAndKeys) {
  QStringList picked;
  segmented s({"windows", "macos", "steamos"}, {"Windows", "macOS", "Steam Deck"},
              {platformIcon("windows"), platformIcon("macos"), platformIcon("steamos")},
              [&](const QString& k) { picked << k; });
  s.show();
  EXPECT_TRUE(s.selected().isEmpty());
  s.setSelected("macos");
  EXPECT_TRUE(picked.isEmpty());
  EXPECT_EQ(s.buttonOf("macos")->property("importance").toString(), "high");
  EXPECT_EQ(s.buttonOf("windows")->property("importance").toString(), "low");

  int draws = s.draws();
  s.tap("macos");  // already selected
  EXPECT_EQ(s.draws(), draws);
  s.setDisabled("steamos", true);
  s.tap("steamos");  // disabled
  EXPECT_EQ(s.draws(), draws);
  EXPECT_TRUE(picked.isEmpty());
  EXPECT_FALSE(s.buttonOf("steamos")->isEnabled());

  QTest::mouseClick(s.buttonOf("windows"), Qt::LeftButton);
  EXPECT_EQ(picked, QStringList{"windows"});
  EXPECT_EQ(s.selected(), "windows");

  // Space on a focused button taps it.
  s.buttonOf("macos")->setFocus();
  QTest::keyClick(s.buttonOf("macos"), Qt::Key_Space);
  EXPECT_EQ(picked, (QStringList{"windows", "macos"}));

  // Disabling the selected key keeps it selected; the same state twice is a no-op.
  s.setDisabled("macos", true);
  EXPECT_EQ(s.selected(), "macos");
  s.setDisabled("macos", true);
  EXPECT_TRUE(s.isOff("macos"));
  s.setDisabled("macos", false);
  EXPECT_TRUE(s.buttonOf("macos")->isEnabled());
}

TEST_F(Kit, OutlineColourFollowsTheVariant) {
  forceVariant(variant::dark);
  EXPECT_EQ(outlineColor(), colorFrom("#F48FB1"));
  forceVariant(variant::light);
  EXPECT_EQ(outlineColor(), colorFrom("#C2185B"));
  auto* b = new QPushButton("Open-source");
  outlineButton o(b);
  EXPECT_EQ(b->property("importance").toString(), "low");
  int clicks = 0;
  QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });
  o.Tapped();
  EXPECT_EQ(clicks, 1);
}

TEST_F(Kit, NoticeColoursAndEscapedText) {
  notice* n = noticeBox("Careful:", "a <b>tag</b> & more", "Check it.");
  EXPECT_EQ(n->fillColor(), colorFrom("#FF98002A"));
  EXPECT_EQ(n->rimColor(), colorFrom("#FF9800"));
  EXPECT_TRUE(n->text()->text().contains("&lt;b&gt;tag&lt;/b&gt; &amp; more"));
  EXPECT_TRUE(n->text()->text().contains("#ff9800"));
  forceVariant(variant::light);
  EXPECT_TRUE(n->text()->text().contains("#9a5600"));
  delete n;
}

TEST_F(Kit, TipPlacement) {
  struct {
    int W, H;
    QPoint at;
    int w;
    QPoint bubble;  // expected top left (y -1: don't care)
  } cases[] = {
      {700, 500, {20, 40}, 320, {20, 40 + 30 + 6}},   // below, aligned left
      {300, 500, {20, 40}, 288, {6, -1}},              // narrow: W - 2p, kept p inside
      {700, 500, {600, 40}, 320, {700 - 6 - 320, -1}}, // near the right edge
  };
  for (const auto& c : cases) {
    QWidget host;
    host.resize(c.W, c.H);
    tipLayer layer(&host);
    tipItem item(&layer, infoIcon(), "Lead", "A longer tip text.", &host);
    item.setGeometry(QRect(c.at, QSize(200, 30)));
    host.show();
    layer.show(&item, false);
    EXPECT_EQ(layer.bubble()->width(), c.w) << c.W;
    EXPECT_EQ(layer.bubble()->x(), c.bubble.x()) << c.W;
    if (c.bubble.y() >= 0) {
      EXPECT_EQ(layer.bubble()->y(), c.bubble.y()) << c.W;
    }
  }
  // No room: nothing shows in a layer 8 wide (padding 6 → w = -4).
  QWidget tiny;
  tiny.resize(8, 300);
  tipLayer tl(&tiny);
  tipItem ti(&tl, infoIcon(), "Lead", "Tip", &tiny);
  tiny.show();
  tl.show(&ti, false);
  EXPECT_FALSE(tl.shown());

  // Near the bottom: above when it fits, else below past the bottom.
  QWidget host;
  host.resize(400, 300);
  tipLayer layer(&host);
  tipItem low(&layer, infoIcon(), "Lead", "Tip", &host);
  low.setGeometry(10, 260, 200, 30);
  host.show();
  layer.show(&low, false);
  int h = layer.bubble()->height();
  EXPECT_EQ(layer.bubble()->y(), 260 - 6 - h);
  low.setGeometry(10, 2, 200, 290);
  layer.show(&low, false);
  EXPECT_EQ(layer.bubble()->y(), 2 + 290 + 6);
}

TEST_F(Kit, TipOpenedByTapStaysWhenThePointerLeaves) {
  QWidget host;
  host.resize(600, 400);
  tipLayer layer;  // own overlay, as the window uses it
  layer.overlay()->setParent(&host);
  layer.overlay()->resize(600, 400);
  tipItem a(&layer, infoIcon(), "A", "Tip A", layer.overlay());
  tipItem b(&layer, infoIcon(), "B", "Tip B", layer.overlay());
  a.setGeometry(10, 10, 200, 30);
  b.setGeometry(10, 100, 200, 30);
  host.show();

  // Pointing opens; pointing away closes.
  a.MouseIn();
  EXPECT_TRUE(layer.shown());
  EXPECT_FALSE(layer.byTap());
  EXPECT_TRUE(layer.catcher()->isHidden());
  a.MouseOut();
  EXPECT_FALSE(layer.shown());

  // A tap turns a pointed tip into a tapped one; leaving keeps it.
  a.MouseIn();
  a.Tapped();
  EXPECT_TRUE(layer.shown());
  EXPECT_TRUE(layer.byTap());
  EXPECT_FALSE(layer.catcher()->isHidden());
  EXPECT_EQ(layer.catcher()->geometry(), QRect(0, 0, 600, 400));
  a.MouseOut();
  EXPECT_TRUE(layer.shown()) << "a tapped tip must stay when the pointer leaves";
  // hide by a non-owner does nothing; a second tap hides it.
  layer.hide(&b);
  EXPECT_TRUE(layer.shown());
  a.Tapped();
  EXPECT_FALSE(layer.shown());
  EXPECT_TRUE(layer.catcher()->isHidden());

  // A tap on the catcher hides a tapped tip.
  a.Tapped();
  QTest::mouseClick(layer.catcher(), Qt::LeftButton, {}, QPoint(500, 300));
  EXPECT_FALSE(layer.shown());
  // Pointing at another item replaces the tip and clears the tap state.
  a.Tapped();
  b.MouseIn();
  EXPECT_EQ(layer.owner(), &b);
  EXPECT_FALSE(layer.byTap());
  // The same through the catcher, which covers the items while a tapped tip
  // shows: moving within the owner keeps it, moving onto another replaces it.
  a.Tapped();
  ASSERT_FALSE(layer.catcher()->isHidden());
  QTest::mouseMove(layer.catcher(), QPoint(100, 20));
  EXPECT_EQ(layer.owner(), &a);
  EXPECT_TRUE(layer.byTap());
  QTest::mouseMove(layer.catcher(), QPoint(300, 300));
  EXPECT_EQ(layer.owner(), &a);
  QTest::mouseMove(layer.catcher(), QPoint(100, 110));
  EXPECT_EQ(layer.owner(), &b);
  EXPECT_FALSE(layer.byTap());
  EXPECT_TRUE(layer.catcher()->isHidden());
  // While nothing shows the overlay lets events through to the page.
  layer.hide();
  EXPECT_FALSE(layer.overlay()->mask().contains(QPoint(300, 200)));
}

TEST_F(Kit, CreditsListSkipsBadAddresses) {
  std::vector<creditEntry> credits = {
      {"Good", "Toolkit", "MIT", "https://example.org/good"},
      {"Bad", "Nothing", "MIT", "::not a url"},
      {"Other", "Library", "BSD-3-Clause", "https://example.org/other"},
  };
  QUrl opened;
  QWidget* list = creditsList(credits, [&](const QUrl& u) { opened = u; });
  QStringList texts;
  for (auto* l : list->findChildren<QLabel*>()) texts << l->text();
  EXPECT_EQ(texts.filter("Good").size(), 1);
  EXPECT_EQ(texts.filter("Bad").size(), 0);
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Library · BSD-3-Clause")));
  auto links = list->findChildren<linkRow*>();
  ASSERT_EQ(links.size(), 2);
  EXPECT_EQ(links[1]->text(), "Other");
  list->resize(400, 200);
  list->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
  QTest::mouseClick(links[1], Qt::LeftButton, {}, QPoint(4, links[1]->height() / 2));
  EXPECT_EQ(opened, QUrl("https://example.org/other"));
  // The external-link icon beside a name opens the same address.
  iconView* icon = links[0]->findChild<iconView*>();
  ASSERT_NE(icon, nullptr);
  QTest::mouseClick(links[0], Qt::LeftButton, {}, icon->geometry().center());
  EXPECT_EQ(opened, QUrl("https://example.org/good"));
  delete list;

  QWidget win;
  win.resize(500, 400);
  QDialog* d = creditsDialog(&win, credits, nullptr);
  EXPECT_EQ(d->windowTitle(), "Open-source credits");
  EXPECT_EQ(d->size(), QSize(452, 304));
  delete d;
}

TEST_F(Kit, ASwitchOfVariantRecoloursBuiltWidgets) {
  // Built once under the dark table, drawn again under the light one.
  forceVariant(variant::dark);
  panel* c = card({heading("Title")});
  c->resize(200, 60);
  QPushButton* b = button("Help", stockIcon("help", "foreground"), nullptr);
  auto pixelOf = [](QWidget* w, QPoint at) { return QColor(w->grab().toImage().pixel(at)).rgb(); };
  EXPECT_EQ(pixelOf(c, {100, 55}), colorFrom("#202023").rgb());
  QImage darkIcon = b->icon().pixmap(20, 20).toImage();
  forceVariant(variant::light);
  EXPECT_EQ(pixelOf(c, {100, 55}), colorFrom("#F6F6F4").rgb());
  QImage lightIcon = b->icon().pixmap(20, 20).toImage();
  auto inkOf = [](const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qAlpha(img.pixel(x, y)) == 255) return QColor(img.pixel(x, y)).rgb();
    return QRgb(0);
  };
  EXPECT_EQ(inkOf(darkIcon), colorFrom("#F0EFEC").rgb());
  EXPECT_EQ(inkOf(lightIcon), colorFrom("#0B0B0B").rgb());
  delete c;
  delete b;
}

// A kit button's action runs while the button paints nothing, and the
// button paints again once the action is done, with what it changed: tapped
// with the mouse or the keyboard; a button deleted before then is let go.
TEST_F(Kit, AButtonPaintsWithWhatItsActionChanged) {
  QWidget holder;
  auto* col = new QVBoxLayout(&holder);
  std::vector<bool> painting;
  QPointer<QPushButton> b;
  b = button("Next", {}, [&] { painting.push_back(b->updatesEnabled()); });
  col->addWidget(b);
  holder.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
  QTest::mouseClick(b, Qt::LeftButton);
  b->setFocus();
  QTest::keyClick(b, Qt::Key_Space);
  EXPECT_EQ(painting, (std::vector<bool>{false, false}));
  EXPECT_FALSE(b->updatesEnabled());
  QCoreApplication::processEvents();
  EXPECT_TRUE(b->updatesEnabled());

  auto* gone = button("Close", {}, {});
  col->addWidget(gone);
  QCoreApplication::processEvents();
  QTest::mouseClick(gone, Qt::LeftButton);
  delete gone;  // as a page made again drops its buttons
  QCoreApplication::processEvents();  // the button is gone, and so is its call
}

TEST_F(Kit, SystemThemeChangeReappliesFromThePlatformPalette) {
  // Our palette masks the system's; on a theme change the variant must be
  // read from the platform's own palette (light on the offscreen platform),
  // not from the dark palette we had put on.
  forceVariant(std::nullopt);
  QApplication::setPalette(QPalette(colorFrom("#171718")));
  QWidget w;
  auto* b = new QPushButton("Next", &w);
  w.show();
  QEvent e(QEvent::ThemeChange);
  QApplication::sendEvent(&w, &e);
  QTRY_COMPARE(QApplication::palette().color(QPalette::Window), colorFrom("#FFFFFF"));
  EXPECT_EQ(currentVariant(), variant::light);
  EXPECT_TRUE(b->styleSheet().contains("QPushButton"));
}

TEST_F(Kit, PathLabelWrapsAnywhereAndAsksForNoWidth) {
  const QString path = QStringLiteral("/home/player/") + QString(120, QLatin1Char('x')) + QStringLiteral("/build");
  pathLabel l;
  l.SetText(path);
  EXPECT_EQ(l.Text(), path) << "the text is the path itself, so a copy of it works";
  EXPECT_LT(l.minimumSizeHint().width(), 100);
  const int line = l.heightForWidth(100000);
  EXPECT_GT(line, 0);
  EXPECT_GT(l.heightForWidth(200), 3 * line) << "the long name breaks inside itself";
  EXPECT_GE(l.heightForWidth(100), l.heightForWidth(200));

  // In a narrow row it stays inside the row and shows every line.
  QWidget row;
  auto* col = new QVBoxLayout(&row);
  auto* inRow = new pathLabel;
  inRow->SetText(path);
  col->addWidget(inRow);
  row.resize(240, 10);
  row.show();
  QCoreApplication::processEvents();
  EXPECT_LE(inRow->geometry().right(), row.width());
  EXPECT_GE(inRow->height(), inRow->heightForWidth(inRow->width()));
}

TEST_F(Kit, PathLabelMeasuresFollowTheTextAndTheFont) {
  // A label asked again after each change must answer as a label made
  // anew for the same text and font, at every width asked before.
  const QString longText = QStringLiteral("/home/player/") + QString(150, QLatin1Char('y'));
  QFont big = QApplication::font();
  big.setPixelSize(30);
  struct row {
    const char* name;
    std::function<void(pathLabel&)> change;
  };
  const row rows[] = {
      {"a longer text", [&](pathLabel& l) { l.SetText(longText); }},
      {"a text set around SetText", [&](pathLabel& l) { l.setPlainText(longText + longText); }},
      {"a larger font", [&](pathLabel& l) { l.setFont(big); }},
      {"a shorter text", [](pathLabel& l) { l.SetText(QStringLiteral("/tmp")); }},
  };
  const int widths[] = {80, 200, 640};
  pathLabel l({.natural = true});
  l.SetText(QStringLiteral("/home/player/games"));
  for (int w : widths) (void)l.heightForWidth(w);
  (void)l.sizeHint();
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    r.change(l);
    pathLabel fresh({.natural = true});
    fresh.setFont(l.font());
    fresh.SetText(l.Text());
    for (int w : widths) EXPECT_EQ(l.heightForWidth(w), fresh.heightForWidth(w)) << "width " << w;
    EXPECT_EQ(l.sizeHint().width(), fresh.sizeHint().width());
  }
}

TEST_F(Kit, WrapTextMeasuresFollowTheTextAndTheFont) {
  // Remembered per width, the measures must still answer as a text made
  // anew after each change, by whatever call it comes.
  const QString longText = QStringLiteral("Nothing was found at /home/player/") + QString(90, QLatin1Char('z'));
  QFont big = QApplication::font();
  big.setPixelSize(30);
  struct row {
    const char* name;
    std::function<void(wrapText&)> change;
  };
  const row rows[] = {
      {"a longer text", [&](wrapText& t) { t.SetText(longText); }},
      {"a text set around SetText", [&](wrapText& t) { t.setText(longText + QStringLiteral("\nand a second line")); }},
      {"a larger font", [&](wrapText& t) { t.setFont(big); }},
      {"bold", [](wrapText& t) { t.setBold(true); }},
      {"wider margins", [](wrapText& t) { t.setContentsMargins(12, 3, 40, 5); }},
      {"no text", [](wrapText& t) { t.SetText(QString()); }},
  };
  const int widths[] = {60, 200, 640};
  wrapText t(QStringLiteral("foreground"), QString(), false);
  t.SetText(QStringLiteral("A few words"));
  t.resize(200, 40);
  for (int w : widths) (void)t.heightForWidth(w);
  (void)t.sizeHint();
  (void)t.grab();
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    r.change(t);
    wrapText fresh(QStringLiteral("foreground"), QString(), false);
    fresh.setFont(t.font());
    fresh.setContentsMargins(t.contentsMargins());
    fresh.setText(t.text());
    for (int w : widths) EXPECT_EQ(t.heightForWidth(w), fresh.heightForWidth(w)) << "width " << w;
    EXPECT_EQ(t.sizeHint(), fresh.sizeHint());
    // What is drawn is the new text too, at the width it is drawn.
    fresh.resize(t.size());
    EXPECT_EQ(t.grab().toImage(), fresh.grab().toImage());
  }
}

TEST_F(Kit, WrapTextBrokenAgainDrawsAsOneLaidOutAnew) {
  // A text measured at other widths first, and at another alignment, draws
  // the same pixels as one that is only ever drawn at its width.
  const QString text = QStringLiteral("Nothing was found at /home/player/") + QString(60, QLatin1Char('z')) +
                       QStringLiteral("\nA second line of a few words that wraps");
  for (Qt::Alignment a : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight})
    for (int w : {70, 260, 700}) {
      wrapText t(QStringLiteral("foreground"), QString(), false);
      t.SetText(text);
      t.setAlignment(a == Qt::AlignLeft ? Qt::AlignRight : Qt::AlignLeft);
      for (int other : {900, 40, w + 13}) {
        t.resize(other, t.heightForWidth(other));
        (void)t.grab();
      }
      t.setAlignment(a);
      wrapText fresh(QStringLiteral("foreground"), QString(), false);
      fresh.SetText(text);
      fresh.setAlignment(a);
      for (wrapText* x : {&t, &fresh}) x->resize(w, x->heightForWidth(w));
      EXPECT_EQ(t.height(), fresh.height()) << "width " << w;
      EXPECT_TRUE(t.grab().toImage() == fresh.grab().toImage()) << "width " << w << ", align " << int(a);
    }
}

TEST_F(Kit, AFlatToolButtonUnderThePointerInAScrollAreaKeepsThePageShowingThrough) {
  // An accordion's header sits in a page's scroll area, whose clear palette
  // has no button colour: under the pointer it must show a light tint of
  // the page behind it, in both variants, never a solid bar.
  for (variant v : {variant::light, variant::dark}) {
    SCOPED_TRACE(v == variant::light ? "light" : "dark");
    forceVariant(v);
    QWidget window;  // the page's own background, behind the clear scroll area
    window.setAutoFillBackground(true);
    auto* areaCol = new QVBoxLayout(&window);
    auto* areaW = new QScrollArea;
    QScrollArea& area = *areaW;
    areaCol->addWidget(areaW);
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    auto* head = new QToolButton;
    head->setText("What was checked");
    head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    head->setArrowType(Qt::RightArrow);
    head->setAutoRaise(true);
    head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    col->addWidget(head);
    area.setWidget(inner);
    area.setWidgetResizable(true);
    window.resize(320, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    head->setAttribute(Qt::WA_UnderMouse, true);  // as the pointer's entering leaves it
    const QImage hovered = window.grab(QRect(head->mapTo(&window, QPoint()), head->size())).toImage();
    if (const char* shots = std::getenv("KIT_SHOTS")) hovered.save(QString("%1/accordion-%2.png").arg(shots).arg(int(v)));
    const QColor page = window.palette().color(QPalette::Window);
    // Away from the text, the header is the page's colour, give or take a tint.
    int far = 0, counted = 0;
    for (int y = 0; y < hovered.height(); ++y)
      for (int x = hovered.width() * 3 / 4; x < hovered.width() - 4; ++x, ++counted) {
        const QColor c = hovered.pixelColor(x, y);
        if (std::abs(c.lightness() - page.lightness()) > 40) ++far;
      }
    EXPECT_LT(far, counted / 10) << "hovered, the header is a bar of its own colour";
    // Reached by Tab, it shows its focus.
    head->setAttribute(Qt::WA_UnderMouse, false);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    head->clearFocus();  // as the first stop it may have had the window's first focus
    QCoreApplication::processEvents();
    const QImage plain = window.grab(QRect(head->mapTo(&window, QPoint()), head->size())).toImage();
    head->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage focused = window.grab(QRect(head->mapTo(&window, QPoint()), head->size())).toImage();
    EXPECT_NE(focused, plain) << "focused by the keyboard, it looks the same";
  }
}
