// Building a window quickly: each widget under only its part of the style
// sheet, and labels that remember their height for a width.
#include "kit/kit.h"
#include "kit/quiet.h"
#include "kit/wraplabel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "../fixtures/pixels.h"
#include "../fixtures/qtapp.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

using namespace kit;

namespace {

// A small page built bottom-up, the way pages are: buttons of each
// importance, a wrapped label, an input, a check box, a slider, a line, a
// text view with rules of its own, and a scroll area around some of it, in
// nested layouts.
QWidget* page() {
  auto* w = new QWidget;
  auto* col = new QVBoxLayout(w);
  auto* inner = new QWidget;
  auto* row = new QVBoxLayout(inner);
  for (importance i : {importance::low, importance::medium, importance::high}) {
    auto* b = new QPushButton("Next");
    setImportance(b, i);
    row->addWidget(b);
  }
  row->addWidget(para("A paragraph long enough to wrap onto a second line in a narrow window."));
  auto* check = new QCheckBox("Checked");
  check->setChecked(true);
  row->addWidget(check);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setWidget(inner);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  auto* view = new QPlainTextEdit("a view of output");
  setOwnSheet(view, QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
  col->addWidget(new QLineEdit("text"));
  col->addWidget(new QSlider(Qt::Horizontal));
  col->addWidget(line);
  col->addWidget(view);
  col->addWidget(scroll);
  w->resize(260, 420);
  return w;
}

} // namespace

// Each Qt widget carries only its part of the sheet; the page looks as it
// does with the whole sheet above every widget, in both variants, and
// follows a change of variant.
TEST(KitBuild, WidgetsStyledByTheirPartLookAsUnderTheWholeSheet) {
  ensureApp();
  installTheme(*qobject_cast<QApplication*>(qApp));
  // One at a time, so that neither picture shows the other's focus.
  auto picture = [](QWidget* w) {
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    QImage i = w->grab().toImage();
    w->hide();
    return i;
  };
  std::unique_ptr<QWidget> parts(page());
  for (variant v : {variant::light, variant::dark}) {
    SCOPED_TRACE(v == variant::light ? "light" : "dark");
    forceVariant(v);  // the page styled in light first is re-styled here
    std::unique_ptr<QWidget> whole(page());
    whole->setStyleSheet(styleSheetFor(currentTheme(), v));
    const QImage want = picture(whole.get()), got = picture(parts.get());
    if (got != want) {
      const QString n = v == variant::light ? "light" : "dark";
      want.save(QStringLiteral(WIZARD_BINARY_DIR) + "/parts-whole-" + n + ".png");
      got.save(QStringLiteral(WIZARD_BINARY_DIR) + "/parts-parts-" + n + ".png");
    }
    EXPECT_TRUE(got == want) << "pictures saved beside the build";
  }
  // The label and the containers stay under the plain style.
  for (QWidget* x : parts->findChildren<QWidget*>()) {
    const QString want = qobject_cast<QPlainTextEdit*>(x) ? x->styleSheet() : partSheet(x);
    EXPECT_EQ(x->styleSheet(), want) << x->metaObject()->className();
    if (qobject_cast<QLabel*>(x)) EXPECT_EQ(x->style(), QApplication::style());
  }
  EXPECT_TRUE(partSheet(parts->findChild<QPushButton*>()).contains("QPushButton"));
  EXPECT_TRUE(parts->findChild<QPlainTextEdit*>()->styleSheet().endsWith("border: none; }"));
  // Widgets styled so are deleted and the variant changes again: Qt's
  // style-sheet bookkeeping must have let go of them.
  parts.reset();
  forceVariant(std::nullopt);
}

// The kept height always equals what a label without memory answers, as
// the text, font, margins, wrapping and indent change under it.
TEST(KitBuild, WrapLabelHeightFollowsEveryChange) {
  ensureApp();
  wrapLabel l;
  QLabel ref;
  for (QLabel* x : {static_cast<QLabel*>(&l), &ref}) x->setWordWrap(true);
  const std::vector<std::function<void(QLabel*)>> changes = {
      [](QLabel* x) { x->setText("short"); },
      [](QLabel* x) { x->setText("a much longer text that has to wrap at narrow widths, twice or more"); },
      [](QLabel* x) {
        QFont f = x->font();
        f.setPixelSize(22);
        x->setFont(f);
      },
      [](QLabel* x) { x->setContentsMargins(10, 4, 30, 4); },
      [](QLabel* x) { x->setIndent(40); },
      [](QLabel* x) { x->setMargin(6); },
      [](QLabel* x) { x->setWordWrap(false); },
      [](QLabel* x) { x->setWordWrap(true); },
      [](QLabel* x) { x->setText("line one\nline two\nline three"); },
      // Back to looks it had before, which it keeps: each must answer as
      // that look, not as the one just left.
      [](QLabel* x) { x->setText("short"); },
      [](QLabel* x) {
        QFont f = x->font();
        f.setPixelSize(13);
        x->setFont(f);
      },
      [](QLabel* x) { x->setText("a much longer text that has to wrap at narrow widths, twice or more"); },
  };
  int step = 0;
  for (const auto& change : changes) {
    change(&l);
    change(&ref);
    for (int round = 0; round < 2; ++round)  // the second round is answered from memory
      for (int w : {40, 120, 300, 900, 120})
        EXPECT_EQ(l.heightForWidth(w), ref.heightForWidth(w)) << "step " << step << " width " << w;
    EXPECT_EQ(l.sizeHint(), ref.sizeHint()) << "step " << step;
    EXPECT_EQ(l.minimumSizeHint(), ref.minimumSizeHint()) << "step " << step;
    ++step;
  }
}

// A label that lays out its own text measures and draws it exactly as a
// QLabel does: every hint, every height and every pixel, for texts that
// wrap, break at line feeds, hold tabs or are too long for their box (a
// 300-character word), in every alignment, with margins, with the theme's
// style sheet on, light and dark.
TEST(KitBuild, WrapLabelMeasuresAndDrawsAsQLabel) {
  ensureApp();
  installTheme(*qobject_cast<QApplication*>(qApp));
  struct textCase {
    const char* text;
    bool wrap;
  };
  const std::string word(300, 'w');
  const std::vector<textCase> texts = {
      {word.c_str(), true},
      {"Ready", false},
      {"Ready", true},
      {"A paragraph long enough to wrap onto a second and a third line in a narrow box, as a page's intro does.",
       true},
      {"/home/player/a/very/long/path/without/any/blank/that/a/line/could/break/at/Velocitune.iso", true},
      {"line one\nline two\n\nline four after a blank one", true},
      {"tab\tand\rreturn", false},
      {"Step 2 of 4", false},
  };
  const std::vector<Qt::Alignment> aligns = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom,
                                             Qt::AlignHCenter | Qt::AlignTop, Qt::AlignLeft | Qt::AlignTop};
  const std::vector<QSize> boxes = {{300, 120}, {90, 40}, {700, 30}};
  int n = 0;
  for (std::optional<variant> dark : {std::optional<variant>(), std::optional<variant>(variant::dark)}) {
    forceVariant(dark);
    for (const textCase& t : texts)
      for (Qt::Alignment a : aligns)
        for (int px : {13, 22}) {
          wrapLabel l;
          QLabel ref;
          for (QLabel* x : {static_cast<QLabel*>(&l), &ref}) {
            x->setTextFormat(Qt::PlainText);
            x->setWordWrap(t.wrap);
            x->setAlignment(a);
            QFont f = x->font();
            f.setPixelSize(px);
            x->setFont(f);
            if (n % 3 == 1) x->setContentsMargins(6, 2, 10, 4);
            if (n % 3 == 2) x->setMargin(3);
            x->setText(QString::fromUtf8(t.text));
          }
          const std::string where = "text '" + std::string(t.text) + "', align " + std::to_string(int(a)) + ", " +
                                    std::to_string(px) + " px" + (dark ? ", dark" : "");
          ASSERT_EQ(l.minimumSizeHint(), ref.minimumSizeHint()) << where;
          ASSERT_EQ(l.sizeHint(), ref.sizeHint()) << where;
          for (int w : {0, 40, 120, 300, 900})
            ASSERT_EQ(l.heightForWidth(w), ref.heightForWidth(w)) << where << ", width " << w;
          for (QSize box : boxes) {
            for (QLabel* x : {static_cast<QLabel*>(&l), &ref}) x->resize(box);
            const QImage got = l.grab().toImage(), want = ref.grab().toImage();
            if (!lookAlike(got, want)) {
              got.save(QStringLiteral(WIZARD_BINARY_DIR) + "/wraplabel-got.png");
              want.save(QStringLiteral(WIZARD_BINARY_DIR) + "/wraplabel-want.png");
            }
            ASSERT_TRUE(lookAlike(got, want)) << where << ", box " << box.width() << "x" << box.height()
                                     << " (pictures saved beside the build)";
          }
          // What was drawn and measured before is not what a new text shows.
          for (QLabel* x : {static_cast<QLabel*>(&l), &ref}) x->setText(QStringLiteral("Another text, read anew"));
          ASSERT_EQ(l.sizeHint(), ref.sizeHint()) << where << ", new text";
          ASSERT_TRUE(lookAlike(l.grab().toImage(), ref.grab().toImage())) << where << ", new text";
          ++n;
        }
  }
  forceVariant(std::nullopt);
}

// What a cut line drew before it kept its layout: the painter's own text,
// cut at each paint.
class paintedCut : public QWidget {
 public:
  QString text;
  Qt::Alignment align;
  QColor ink;
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(ink);
    p.setFont(font());
    p.drawText(rect(), int(align) | Qt::TextSingleLine, fontMetrics().elidedText(text, Qt::ElideRight, width()));
  }
};

TEST(KitBuild, CutTextDrawsAsThePainterDoes) {
  ensureApp();
  installTheme(*qobject_cast<QApplication*>(qApp));
  const std::vector<QString> texts = {
      QStringLiteral("/home/player/a/very/long/path/without/any/blank/at/all/Velocitune.iso"),
      QStringLiteral("Short"),
      QStringLiteral("two\nlines cut into one"),
      QStringLiteral("trailing blanks   "),
      QString(),
  };
  for (std::optional<variant> dark : {std::optional<variant>(), std::optional<variant>(variant::dark)}) {
    forceVariant(dark);
    for (const QString& text : texts)
      for (Qt::Alignment a : {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop})
        for (int w : {0, 60, 240, 900}) {
          quietText q(QStringLiteral("foreground"), QString(), true);
          q.setElide(true);
          q.setAlignment(a);
          q.SetText(QStringLiteral("an earlier text"));
          q.resize(w, 30);
          (void)q.grab();  // a layout kept from before must not be what is drawn now
          q.SetText(text);
          paintedCut ref;
          ref.setFont(q.font());
          ref.text = text;
          ref.align = a;
          ref.ink = q.resolvedColor();
          ref.resize(w, 30);
          const std::string where = text.toStdString() + ", align " + std::to_string(int(a)) + ", width " + std::to_string(w);
          ASSERT_TRUE(lookAlike(q.grab().toImage(), ref.grab().toImage())) << where;
        }
  }
  forceVariant(std::nullopt);
}

// Item text drawn from a line shaped once lands on the same pixels as
// Fusion's own, for each alignment, font, state and colour role, and text
// the painter would treat otherwise (several lines, a mnemonic, a clip)
// still comes out as Fusion draws it.
TEST(KitBuild, ItemTextFromAKeptLineMatchesFusion) {
  ensureApp();
  installTheme(*qobject_cast<QApplication*>(qApp));
  std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  ASSERT_TRUE(fusion);
  const QString texts[] = {QStringLiteral("Next"), QStringLiteral("Build anyway "), QStringLiteral("Grüße, ñ — 日本"),
                           QStringLiteral("Fenêtre שלום 12"), QStringLiteral("Two\nlines"), QStringLiteral("&Save"),
                           QStringLiteral("A label far too long for the little box it is drawn in")};
  const int aligns[] = {Qt::AlignCenter,
                        Qt::AlignLeft | Qt::AlignVCenter,
                        Qt::AlignRight | Qt::AlignVCenter,
                        Qt::AlignLeft | Qt::AlignTop,
                        Qt::AlignRight | Qt::AlignBottom,
                        Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic};
  QPalette pal = QApplication::palette();
  QFont bold = QApplication::font();
  bold.setBold(true);
  bold.setPixelSize(22);
  QFont small = QApplication::font();
  small.setPixelSize(13);
  for (const QFont& f : {QApplication::font(), bold, small})
    for (const QString& text : texts)
      for (int align : aligns)
        for (bool enabled : {true, false}) {
          SCOPED_TRACE(text.toStdString() + " " + std::to_string(align) + (enabled ? "" : " disabled"));
          auto draw = [&](const QStyle& s) {
            QImage img(220, 60, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::white);
            QPainter p(&img);
            p.setFont(f);
            s.drawItemText(&p, QRect(7, 5, 190, 44), align, pal, enabled, text, QPalette::ButtonText);
            // Twice at one place: the second draws from the kept line.
            s.drawItemText(&p, QRect(3, 9, 190, 44), align, pal, enabled, text, QPalette::WindowText);
            return img;
          };
          EXPECT_TRUE(lookAlike(draw(*QApplication::style()), draw(*fusion)));
        }
}
