// Building a window quickly: the style sheet applied once to a finished tree,
// and labels that remember their height for a width.
#include "kit/kit.h"
#include "kit/wraplabel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "../fixtures/qtapp.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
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
