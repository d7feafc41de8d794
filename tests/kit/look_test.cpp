// Renders every kit widget in the light and the dark table into PNG files
// under the build folder (kit-look/), for a person to look at, and checks a
// few pixels against the tables.
#include "kit/kit.h"

#include <gtest/gtest.h>

#include "../fixtures/qtapp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace kit;

namespace {

// The folder is made on every call, which costs nothing when it exists: mkpath also creates
// missing parents and succeeds on a folder already there.
QString outDir() {
  QString d = QStringLiteral(WIZARD_BINARY_DIR) + QStringLiteral("/kit-look");
  QDir().mkpath(d);
  return d;
}

// One labelled row of the sheet.
void addRow(QGridLayout* g, const QString& name, QWidget* w) {
  // The row number is read once, before anything is added, because adding the label already makes
  // the grid grow and a second read would put the widget one row lower.
  int r = g->rowCount();
  auto* l = smallText(name);
  l->setWordWrap(false);
  g->addWidget(l, r, 0, Qt::AlignTop | Qt::AlignRight);
  g->addWidget(w, r, 1);
}

// A tip item with its bubble shown by a tap, on a page-sized host.
QWidget* tipScene() {
  auto* host = new QWidget;
  host->setFixedSize(736, 150);
  auto* layer = newTipLayer(host);
  auto* item = newTipItem(layer, stockIcon("storage", "foreground"), "No game inside.",
                          "This program holds no code or files from Velocitune. The game comes from your own disc "
                          "image or game folder, and what it builds is for your own computers only.");
  // The item is placed by hand, as the host has no layout. It takes the top 40 of the 150 pixels,
  // which leaves 110 below it.
  item->setParent(host);
  item->setGeometry(0, 0, 230, 40);
  // Queued, so the bubble is asked for only when events are next processed, after the host has
  // been put into the sheet and the sheet shown. With the host as context object, the call is
  // dropped if the host is deleted first.
  QMetaObject::invokeMethod(host, [layer, item] { layer->show(item, true); }, Qt::QueuedConnection);
  return host;
}

// The pointers own nothing: the widgets become children of root through its layout and are deleted
// with it. They are kept so the test can read pixels from them, set the focus and save each part
// under its name.
struct sheet {
  QWidget root;
  panel* cardW = nullptr;
  thinBar* half = nullptr;
  choiceCard* chosen = nullptr;
  panel* sliderCard = nullptr;
  QSlider* slider = nullptr;
  QSlider* focusSlider = nullptr;
  std::vector<std::pair<QString, QWidget*>> parts;
};

void build(sheet& s) {
  s.root.setAutoFillBackground(true);
  auto* g = new QGridLayout(&s.root);
  g->setContentsMargins(22, 18, 22, 18);
  g->setHorizontalSpacing(16);
  g->setVerticalSpacing(14);
  g->setColumnStretch(1, 1);
  // Adds the widget to the sheet and remembers it under the same name, which later becomes its
  // file name, so names must differ from one another.
  auto part = [&](const QString& name, QWidget* w) {
    addRow(g, name, w);
    s.parts.emplace_back(name, w);
  };

  s.cardW = card({heading("Your computer is ready"), smallText("uv, git and the game source are in place.")});
  part("card", s.cardW);

  auto* badges = new QWidget;
  auto* bl = new QHBoxLayout(badges);
  bl->setContentsMargins(0, 0, 0, 0);
  const char* names[] = {"Neutral", "Running", "Ready", "Needs you", "Failed", "Primary", "Plain"};
  // The index is cast to the pill value, so the names must stay in the order of the enum's values
  // 0 to 6; otherwise a badge would show the look of one state with the word of another.
  for (int i = 0; i < 7; ++i) bl->addWidget(badge(static_cast<pill>(i), names[i]));
  bl->addStretch(1);
  part("badges", badges);

  auto* chips = new QWidget;
  auto* cl = new QHBoxLayout(chips);
  cl->setContentsMargins(0, 0, 0, 0);
  struct {
    pill look;
    const char* text;
  } cs[] = {{pill::running, "Getting your computer ready…"}, {pill::ok, "Your computer is ready"},
            {pill::warn, "One thing needs you"}, {pill::bad, "Getting ready stopped"}};
  for (auto c : cs) {
    chip* ch = newChip();
    ch->set(c.look, QString::fromUtf8(c.text));
    cl->addWidget(ch);
  }
  cl->addStretch(1);
  part("chips", chips);

  auto* bars = new QWidget;
  auto* barl = new QVBoxLayout(bars);
  barl->setContentsMargins(0, 0, 0, 0);
  barl->setSpacing(10);
  thinBar* b0 = newThinBar(0);
  b0->StartPulse();
  // The pulse is moved on by hand, so the picture does not depend on how long a timer has run.
  b0->tick(0.3f);
  s.half = newThinBar(0);
  // At 0.45 the left end is filled and the right end is not, which the pixel checks at both ends
  // rely on. Changing it to 0 or 1 would break one of them.
  s.half->SetValue(0.45);
  s.half->StartPulse();
  s.half->tick(0.6f);
  thinBar* seg = newThinBar(5);
  seg->SetValue(0.5);
  barl->addWidget(b0);
  barl->addWidget(s.half);
  barl->addWidget(seg);
  part("bars", bars);

  stepper* st = newStepper();
  st->set(QStringList{"Your game", "Platforms", "Options", "Review", "Build"}, 1);
  part("stepper", st);

  auto* cards = new QWidget;
  auto* ccl = new QGridLayout(cards);
  ccl->setContentsMargins(0, 0, 0, 0);
  ccl->setSpacing(10);
  s.chosen = newChoiceCard(platformIcon("windows"), "Windows", "An installer for a Windows PC", true, [] {});
  // Turned on for the ring check, which reads the top edge of this card.
  s.chosen->setOn(true);
  s.chosen->setStatus({badge(pill::ok, "Ready")});
  choiceCard* off = newChoiceCard(platformIcon("steamos"), "Steam Deck or Linux", "A .tar to copy over", true, [] {});
  choiceCard* dis = newChoiceCard(platformIcon("macos"), "macOS", "Needs a Mac to build", true, [] {});
  dis->Disable();
  dis->setStatus({badge(pill::neutral, "Not on this computer")});
  choiceCard* fresh = newChoiceCard({}, "A fresh build", "Everything from your game files", false, [] {});
  fresh->setOn(true);
  choiceCard* upd = newChoiceCard({}, "An update", "", false, [] {});
  // An enter event sent straight to the card gives it the hovered look without a real pointer.
  // sendEvent delivers before it returns, so an event on the stack is enough.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(upd, &enter);
  ccl->addWidget(s.chosen, 0, 0);
  ccl->addWidget(off, 0, 1);
  ccl->addWidget(dis, 1, 0);
  ccl->addWidget(fresh, 1, 1);
  ccl->addWidget(upd, 2, 0);
  part("choice cards", cards);

  // The lists run in parallel: keys, labels and icons at the same position belong to one segment.
  // The calls below address a segment by its key, not by its label.
  segmented* sg = newSegmented({"windows", "macos", "steamos"}, {"Windows", "macOS", "Steam Deck or Linux"},
                               {platformIcon("windows"), platformIcon("macos"), platformIcon("steamos")}, nullptr);
  sg->setSelected("windows");
  sg->setDisabled("macos", true);
  part("segmented", sg);

  auto* buttons = new QWidget;
  auto* btl = new QHBoxLayout(buttons);
  btl->setContentsMargins(0, 0, 0, 0);
  btl->addWidget(button("Back", stockIcon("arrowBack", "foreground"), nullptr));
  btl->addWidget(newOutlineButton(new QPushButton(QString::fromUtf8("\u2665\uFE0F Open-source"))));
  btl->addWidget(highButton("Copy report", stockIcon("contentCopy", "foregroundOnPrimary"), nullptr));
  // The result has two parts: obj is what goes into a layout, while button is the one to enable or
  // disable, as the next button does.
  primaryParts np = primaryButton("Next", {}, nullptr);
  btl->addWidget(np.obj);
  auto nd = primaryButton("Next", {}, nullptr);
  nd.button->setEnabled(false);
  btl->addWidget(nd.obj);
  btl->addStretch(1);
  part("buttons", buttons);

  auto* inputs = new QWidget;
  auto* il = new QHBoxLayout(inputs);
  il->setContentsMargins(0, 0, 0, 0);
  auto* le = new QLineEdit("C:\\Games\\Velo");
  auto* cb = new QComboBox;
  cb->addItems({"Sharp", "Sharper"});
  auto* check = new QCheckBox("Sharper HUD");
  check->setChecked(true);
  auto* radio = new QRadioButton("Sharp");
  radio->setChecked(true);
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setValue(40);
  slider->setFixedWidth(120);
  il->addWidget(le, 1);
  // Only the line edit has a stretch, so it takes the width the other inputs leave.
  il->addWidget(cb);
  il->addWidget(check);
  il->addWidget(radio);
  il->addWidget(slider);
  part("inputs", inputs);

  // Sliders as the Options page shows them: on a card, at rest, with the
  // keyboard focus and disabled.
  auto* sliders = new QWidget;
  auto* sll = new QVBoxLayout(sliders);
  sll->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    auto* sl = new QSlider(Qt::Horizontal);
    sl->setRange(0, 4);
    // The values are 1, 2 and 3 of 0 to 4. The first slider's handle therefore sits about a
    // quarter along, and the pixel checks count on groove being visible on both sides of it.
    sl->setValue(1 + i);
    if (i == 0) s.slider = sl;
    // The policy lets the slider take keyboard focus; the focus itself is given by the test once
    // the window is shown.
    if (i == 1) sl->setFocusPolicy(Qt::StrongFocus), s.focusSlider = sl;
    if (i == 2) sl->setEnabled(false);
    sll->addWidget(sl);
  }
  s.sliderCard = card({sliders});
  part("sliders", s.sliderCard);

  auto* icons = new QWidget;
  auto* icl = new QHBoxLayout(icons);
  icl->setContentsMargins(0, 0, 0, 0);
  icl->addWidget(iconTile(stockIcon("computer", "foregroundOnPrimary"), 40));
  icl->addWidget(iconTile(tablerIcon("package", "foregroundOnPrimary"), 32));
  // "linux" has no drawing of its own and gives the general computer icon.
  for (const char* t : {"windows", "macos", "steamos", "linux"}) icl->addWidget(new iconView(platformIcon(t), 24));
  icl->addWidget(new iconView(inlineIcon("open-in-new.svg"), 24));
  for (lineState st2 : {lineState::ok, lineState::info, lineState::warning, lineState::failed})
    icl->addWidget(new iconView(stateIcon(st2), 20));
  for (const char* n : {"circle-check", "circle-dashed", "circle-x", "player-stop", "hammer", "package"})
    icl->addWidget(new iconView(tablerIcon(n, "foreground"), 20));
  icl->addWidget(new iconView(externalLinkIcon(), 16));
  auto* sp = new spinner(18);
  sp->Start();
  icl->addWidget(sp);
  icl->addStretch(1);
  part("icons", icons);

  part("rule", rule());
  part("tip", tipScene());
  part("notice", noticeBox("Keep the folder.", "The update needs the build folder of this version next time.",
                           "Do not delete it."));

  logPane* lp = newLogPane();
  // A hook that does nothing replaces the timer before the first line arrives, so the only redraw
  // is the flush() called by hand below, and the picture holds all the lines.
  lp->after = [](int, std::function<void()>) {};
  for (int i = 0; i < 30; ++i) lp->Append(QStringLiteral("[build] compiling unit %1 of 30 ...").arg(i + 1));
  lp->flush();
  part("log (collapsed)", lp);
  logPane* lp2 = newLogPane();
  lp2->after = [](int, std::function<void()>) {};
  for (int i = 0; i < 30; ++i) lp2->Append(QStringLiteral("$ uv run qln package windows --out C:\\out  # %1").arg(i));
  // The failed line comes last because the collapsed view takes its tone from the newest line.
  // This pane is opened to show such a line among ordinary ones.
  lp2->Fail("error: the build named no bundle");
  lp2->flush();
  lp2->setOpen(true);
  part("log (opened)", lp2);
  logPane* lp3 = newLogPane();
  lp3->after = [](int, std::function<void()>) {};
  // The same failure in a pane left closed, so the sheet also shows the error tone of the
  // collapsed view.
  lp3->Fail("error: the build named no bundle");
  lp3->flush();
  part("log (failed)", lp3);
}

} // namespace

TEST(KitLook, RenderLightAndDark) {
  ensureApp();
  installTheme(*qobject_cast<QApplication*>(qApp));
  for (variant v : {variant::light, variant::dark}) {
    // The variant is set before the sheet is built, so each widget is created and drawn under the
    // one being rendered.
    forceVariant(v);
    const QString tag = v == variant::light ? "light" : "dark";
    sheet s;
    build(s);
    s.root.resize(780, s.root.sizeHint().height());
    s.root.show();
    s.root.activateWindow();
    // Focus is given as if by the Tab key, after the window is shown and activated, since a widget
    // has active focus only in an active window.
    s.focusSlider->setFocus(Qt::TabFocusReason);
    // Lets the layouts settle at the real width and runs the queued call that shows the tip.
    QApplication::processEvents();
    // Wrapped text makes the height depend on the width, so it is asked for again at 780.
    // heightForWidth gives -1 when no layout depends on the width, and then the size hint is used.
    s.root.resize(780, s.root.heightForWidth(780) > 0 ? s.root.heightForWidth(780) : s.root.sizeHint().height());
    QApplication::processEvents();
    QPixmap whole = s.root.grab();
    ASSERT_TRUE(whole.save(outDir() + "/sheet-" + tag + ".png"));
    for (auto& [name, w] : s.parts) {
      QString file = name;
      // Turns "log (collapsed)" into "log-collapsed". The tag added below keeps the dark round
      // from overwriting the light pictures.
      file.replace(' ', '-').remove('(').remove(')');
      ASSERT_TRUE(w->grab().save(outDir() + "/" + file + "-" + tag + ".png"));
    }

    QWidget win;
    win.resize(640, 480);
    QDialog* d = creditsDialog(&win, {{"Velocitune port", "Game port", "MIT", "https://example.org/port"},
                                      {"uv", "Python tool runner", "MIT or Apache-2.0", "https://example.org/uv"},
                                      {"Tabler Icons", "Icons", "MIT", "https://example.org/tabler"}},
                               nullptr);
    d->show();
    QApplication::processEvents();
    ASSERT_TRUE(d->grab().save(outDir() + "/credits-" + tag + ".png"));
    // Deleted by hand while its parent is alive, which also takes it off the parent's list of
    // children, so it is not deleted a second time with win.
    delete d;

    const colorTable& t = v == variant::light ? lightColors() : darkColors();
    // Looks a colour up by name in the table of the current variant. An unknown name gives an
    // invalid colour, whose rgb() is black, so a mistyped name fails its check unless the pixel is
    // black too.
    auto want = [&](const char* n) {
      for (const auto& [k, c] : t)
        if (k == QLatin1String(n)) return c;
      return QColor();
    };
    QImage cardImg = s.cardW->grab().toImage();
    // Four pixels above the bottom edge, halfway across, the point lies in the card's margin,
    // clear of its text and border. Both sides are compared through rgb(), which leaves any
    // transparency out.
    EXPECT_EQ(QColor(cardImg.pixel(cardImg.width() / 2, cardImg.height() - 4)).rgb(), want("wizCard").rgb()) << tag.toStdString();
    QImage bar = s.half->grab().toImage();
    // Five pixels from each end at half height: the left point is inside the filled 45 percent and
    // the right one beyond it, even with the pulse started.
    EXPECT_EQ(QColor(bar.pixel(5, bar.height() / 2)).rgb(), want("primary").rgb()) << tag.toStdString();
    EXPECT_EQ(QColor(bar.pixel(bar.width() - 5, bar.height() / 2)).rgb(), want("inputBorder").rgb())
        << tag.toStdString();
    // A chosen card is ringed in "primary".
    QImage cc = s.chosen->grab().toImage();
    // Halfway across and one pixel down, on the top edge and far from the corners.
    EXPECT_EQ(QColor(cc.pixel(cc.width() / 2, 1)).rgb(), want("primary").rgb()) << tag.toStdString();
    // A slider's groove is "primary" up to the handle, "placeholder" after
    // it, and the handle is "primary": each stands out from the card.
    QImage sl = s.slider->grab().toImage();
    const int mid = sl.height() / 2;
    // With value 1 of 0 to 4 the handle is near a quarter of the width, so a tenth lies before it
    // and nine tenths after it.
    EXPECT_EQ(QColor(sl.pixel(sl.width() / 10, mid)).rgb(), want("primary").rgb()) << tag.toStdString();
    EXPECT_EQ(QColor(sl.pixel(sl.width() * 9 / 10, mid)).rgb(), want("placeholder").rgb()) << tag.toStdString();
    // The handle is taken as 16 pixels wide: its left edge travels over the width less 16, and
    // adding 8 gives its centre. In a slider 416 wide, value 1 puts the edge at 100 and the centre
    // at 108.
    const int handle = QStyle::sliderPositionFromValue(0, 4, 1, sl.width() - 16) + 8;
    // Six pixels above the middle the point is off the groove but still on the handle, so a groove
    // in the same colour cannot pass for it.
    EXPECT_EQ(QColor(sl.pixel(handle, mid - 6)).rgb(), want("primary").rgb()) << tag.toStdString();
  }
  // Drops the forced variant, which would otherwise stay set for tests that run later in this
  // process.
  forceVariant(std::nullopt);
}
