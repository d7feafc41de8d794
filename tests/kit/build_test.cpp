// Building a window quickly: the style sheet applied once to a finished tree,
// and labels that remember their height for a width.
#include "kit/kit.h"
#include "kit/quiet.h"
#include "kit/wraplabel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "../fixtures/qtapp.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace kit;

namespace {

// A small page built bottom-up, the way pages are: buttons of each
// importance, a wrapped label and an input, in nested layouts.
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
  col->addWidget(new QLineEdit("text"));
  col->addWidget(inner);
  w->resize(260, 240);
  return w;
}

} // namespace

TEST(KitBuild, ABatchLooksTheSameAndPutsTheSheetBack) {
  ensureApp();
  installTheme(*qobject_cast<QApplication*>(qApp));
  const QString sheet = qApp->styleSheet();
  ASSERT_FALSE(sheet.isEmpty());
  // A batch holds the sheet off only for a window built from nothing (as at
  // start, or when this test runs alone).
  const bool fresh = QApplication::allWidgets().isEmpty();
  std::unique_ptr<QWidget> batched;
  {
    styleBatch outer;
    {
      styleBatch inner;  // batches nest; the last one to end applies the sheet
      batched.reset(page());
    }
    EXPECT_EQ(qApp->styleSheet().isEmpty(), fresh);
    applyTheme();  // a theme change during a batch waits for its end too
    EXPECT_EQ(qApp->styleSheet().isEmpty(), fresh);
  }
  EXPECT_EQ(qApp->styleSheet(), sheet);
  std::unique_ptr<QWidget> plain(page());
  // One at a time, so that neither picture shows the other's focus.
  auto picture = [](QWidget* w) {
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    QImage i = w->grab().toImage();
    w->hide();
    return i;
  };
  const QImage want = picture(plain.get()), got = picture(batched.get());
  if (got != want) {
    want.save(QStringLiteral(WIZARD_BINARY_DIR) + "/batch-plain.png");
    got.save(QStringLiteral(WIZARD_BINARY_DIR) + "/batch-batched.png");
  }
  EXPECT_TRUE(got == want) << "pictures saved beside the build";
  // Widgets styled after the batch are deleted and the sheet changes again:
  // Qt's style-sheet bookkeeping must have let go of them.
  batched.reset();
  plain.reset();
  forceVariant(variant::dark);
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
  };
  int step = 0;
  for (const auto& change : changes) {
    change(&l);
    change(&ref);
    for (int round = 0; round < 2; ++round)  // the second round is answered from memory
      for (int w : {40, 120, 300, 900, 120})
        EXPECT_EQ(l.heightForWidth(w), ref.heightForWidth(w)) << "step " << step << " width " << w;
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
            if (got != want) {
              got.save(QStringLiteral(WIZARD_BINARY_DIR) + "/wraplabel-got.png");
              want.save(QStringLiteral(WIZARD_BINARY_DIR) + "/wraplabel-want.png");
            }
            ASSERT_TRUE(got == want) << where << ", box " << box.width() << "x" << box.height()
                                     << " (pictures saved beside the build)";
          }
          // What was drawn and measured before is not what a new text shows.
          for (QLabel* x : {static_cast<QLabel*>(&l), &ref}) x->setText(QStringLiteral("Another text, read anew"));
          ASSERT_EQ(l.sizeHint(), ref.sizeHint()) << where << ", new text";
          ASSERT_TRUE(l.grab().toImage() == ref.grab().toImage()) << where << ", new text";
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
          ASSERT_TRUE(q.grab().toImage() == ref.grab().toImage()) << where;
        }
  }
  forceVariant(std::nullopt);
}
