// Breaking outside text into lines: command lines break at blanks only
// (inside a word only when it alone is too wide), a path label shows and
// copies the text as it is, a button's label wraps within its row, and a
// wrapping text keeps its lines at the width it asks for.
#include "kit/kit.h"
#include "kit/pathlabel.h"
#include "kit/wrapbutton.h"
#include "kit/wraptext.h"

#include <gtest/gtest.h>

#include "../fixtures/qtapp.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace kit;

namespace {

class Wrapping : public ::testing::Test {
protected:
  void SetUp() override {
    ensureApp();
    mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);  // the platform's, once the application runs
  }
  QFont mono;
  // A box as wide as `s` (and a little to spare, never a whole character),
  // so every case reads plainly whatever the font.
  int widthOf(const QString& s) const {
    const QFontMetrics fm(mono);
    return fm.horizontalAdvance(s) + fm.averageCharWidth() / 2;
  }
};

// The label a wrapping button hands its style to draw.
template <class Button>
struct probe : wrapping<Button> {
  using wrapping<Button>::wrapping;
  QString drawn() const {
    QStyleOptionButton o;
    this->initStyleOption(&o);
    return o.text;
  }
};

}  // namespace

TEST_F(Wrapping, ACommandLineBreaksAtBlanksOnly) {
  struct row {
    const char* name;
    QString text;
    QString box;  // as wide as this
    QStringList lines;
  };
  const QString word = QString(30, QLatin1Char('w'));
  const std::vector<row> rows = {
      {"fits on one line", "qln package windows", "qln package windows", {"qln package windows"}},
      {"an option stays whole where the Unicode rules break after its dashes", "qln package --patch-from /b/m.json",
       "qln package --pat", {"qln package", "--patch-from", "/b/m.json"}},
      {"a path stays whole where they break after a slash", "cp /home/player/base.json out",
       "/home/player/base.json ", {"cp", "/home/player/base.json", "out"}},
      {"line feeds stay line ends", "one two\nthree", "one two three", {"one two", "three"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(breakAtBlanks(r.text, mono, widthOf(r.box)), r.lines);
  }

  // A word wider than the box starts a line of its own and breaks inside
  // itself, each piece inside the box.
  const int box = widthOf(word.left(12));
  const QStringList lines = breakAtBlanks("run " + word + " now", mono, box);
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines.first(), "run");
  EXPECT_EQ(lines.mid(1).join(QString()), word + " now");
  for (const QString& l : lines) EXPECT_LE(QFontMetrics(mono).horizontalAdvance(l), box) << l.toStdString();
}

TEST_F(Wrapping, WordJoinersComeOutAsTheyWentIn) {
  // Accents, emoji and blanks of every kind: the text given back is the text put in.
  for (const QString& s : {QString(), QStringLiteral("a"), QStringLiteral("  two  blanks\tand a tab\n"),
                           QString::fromUtf8("caf\u0065\u0301 na\u00efve"), QString::fromUtf8("\U0001F44D\U0001F3FD ok")}) {
    EXPECT_EQ(dropJoiners(keepWordsWhole(s)), s) << s.toStdString();
  }
  // A layout of the joined text never breaks a letter from its accent.
  const QString accented = QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301");
  for (const QString& line : breakAtBlanks(accented, mono, widthOf(QStringLiteral("e"))))
    EXPECT_EQ(line, QString::fromUtf8("e\u0301"));
}

TEST_F(Wrapping, ACommandPathLabelShowsAndCopiesTheTextAsItIs) {
  const QString command = QStringLiteral("./qln package windows --patch-from /b/manifest.json");
  pathLabel l({.mono = true, .blanksOnly = true});
  l.setFont(mono);
  l.SetText(command);
  EXPECT_EQ(l.Text(), command);
  const int w = widthOf(QStringLiteral("./qln package windows --pa"));
  l.resize(w, l.heightForWidth(w));
  l.show();
  QCoreApplication::processEvents();

  QStringList lines;
  const QTextBlock block = l.document()->begin();
  for (int i = 0; i < block.layout()->lineCount(); ++i) {
    const QTextLine line = block.layout()->lineAt(i);
    lines << dropJoiners(block.text().mid(line.textStart(), line.textLength())).trimmed();
  }
  EXPECT_EQ(lines, (QStringList{"./qln package windows", "--patch-from", "/b/manifest.json"}));

  l.selectAll();
  l.copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), command) << "no invisible marks in what is pasted";
}

TEST_F(Wrapping, AButtonLabelWrapsWithinItsRowAndStaysWhole) {
  const QString command = QStringLiteral("Run in a terminal: sudo apt install -y nsis mingw-w64 libsdl2-dev && echo");
  auto* button = new probe<QPushButton>(command);
  auto* box = new probe<QCheckBox>(QStringLiteral("Sharper heads-up display && menus, drawn again at four times"));
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{button, box}) {
    SCOPED_TRACE(b->metaObject()->className());
    const QSize natural = b->sizeHint();
    // A row in a column with room below it, as on a page.
    QWidget page;
    auto* col = new QVBoxLayout(&page);
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(b);
    l->addStretch(1);
    col->addWidget(row);
    col->addStretch(1);

    // Wide enough: one line, the label as it is.
    page.resize(natural.width() + 200, 400);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(b == button ? button->drawn() : box->drawn(), b->text());
    EXPECT_EQ(b->height(), natural.height());

    // Narrow: several lines inside the row, every word of the label on one of them.
    page.resize(natural.width() / 3, 400);
    QCoreApplication::processEvents();
    const QString drawn = b == button ? button->drawn() : box->drawn();
    EXPECT_LE(b->mapTo(&page, QPoint(b->width(), 0)).x(), page.width());
    EXPECT_GT(drawn.count(QLatin1Char('\n')), 1) << drawn.toStdString();
    EXPECT_EQ(QString(drawn).replace(QLatin1Char('\n'), QLatin1Char(' ')), b->text()) << "the whole label, \"&&\" kept";
    EXPECT_GE(b->height(), b->heightForWidth(b->width()));
    EXPECT_GT(b->height(), natural.height());
    EXPECT_EQ(b->text(), b == button ? command : box->text()) << "the button's own text is untouched";

    // The label kept for a width follows a new text and a new font.
    const int narrow = b->width();
    const QString before = drawn;
    b->setText(QStringLiteral("Go"));
    EXPECT_EQ(b == button ? button->drawn() : box->drawn(), QStringLiteral("Go"));
    EXPECT_EQ(b->heightForWidth(narrow), b->sizeHint().height());
    b->setText(b == button ? command : QStringLiteral("Sharper heads-up display && menus, drawn again at four times"));
    EXPECT_EQ(b == button ? button->drawn() : box->drawn(), before);
    const int height = b->heightForWidth(narrow);
    QFont big = b->font();
    big.setPixelSize(big.pixelSize() > 0 ? big.pixelSize() * 2 : 28);
    b->setFont(big);
    EXPECT_GT(b->heightForWidth(narrow), height);
  }

  // A tap on the check box's last line ticks it, as a tap on its first does.
  QWidget page;
  auto* col = new QVBoxLayout(&page);
  auto* tick = new wrapping<QCheckBox>(QStringLiteral("A label of many words that wraps onto a few lines in a row"));
  col->addWidget(tick);
  col->addStretch(1);
  page.resize(tick->sizeHint().width() / 3, 400);
  page.show();
  QCoreApplication::processEvents();
  QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(tick->width() / 2, tick->height() - 3));
  EXPECT_TRUE(tick->isChecked());
}

// A wrapping text given the width it asks for keeps its lines (a row that
// stretches after it gives it just that), and a text shorter than the few
// characters it may shrink to asks no more than its own width.
TEST_F(Wrapping, AWrappingTextAtTheWidthItAsksKeepsItsLines) {
  installTheme(*qobject_cast<QApplication*>(qApp));
  for (bool underline : {false, true})
    for (const char* s : {"xbrt", "Qt", "zlib", "glidex-ferrin", "Tabler Icons", "C++ and its standard library",
                          "two\nlines"}) {
      SCOPED_TRACE(std::string(s) + (underline ? ", underlined" : ""));
      wrapText t(QStringLiteral("hyperlink"), QString(), false);
      QFont f = t.font();
      f.setUnderline(underline);
      t.setFont(f);
      t.SetText(QString::fromUtf8(s));
      const int lines = int(QString::fromUtf8(s).count('\n')) + 1;
      const int w = t.sizeHint().width();
      EXPECT_EQ(t.heightForWidth(w), t.heightForWidth(100000)) << "at its own width " << w;
      EXPECT_EQ(t.heightForWidth(100000) / t.fontMetrics().height(), lines);
      EXPECT_LE(t.minimumSizeHint().width(), w);
    }
}
