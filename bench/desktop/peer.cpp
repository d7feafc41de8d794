// The bare Qt programs the window's figures are measured against: what any
// Qt program of the wizard's size pays for the same thing on the same
// display, with none of the wizard's own work.
//
//   wizard_peer text    a 780 × 640 window showing one line of text
//   wizard_peer pages   a 780 × 640 window of two pages, each a title and a
//                       paragraph, with Back at the footer's left and Next at
//                       its right, where the wizard has them; either button
//                       shows the other page
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

QWidget* page(const QString& title, const QString& text) {
  auto* w = new QWidget;
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(22, 16, 22, 16);
  auto* t = new QLabel(title);
  QFont f = t->font();
  f.setBold(true);
  f.setPixelSize(22);
  t->setFont(f);
  col->addWidget(t);
  auto* p = new QLabel(text);
  p->setWordWrap(true);
  col->addWidget(p);
  col->addStretch(1);
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  const bool pages = argc == 2 && std::strcmp(argv[1], "pages") == 0;
  if (argc != 2 || (!pages && std::strcmp(argv[1], "text") != 0)) {
    std::fputs("usage: wizard_peer text|pages\n", stderr);
    return 2;
  }
  QApplication app(argc, argv);
  QWidget win;
  win.resize(780, 640);
  auto* col = new QVBoxLayout(&win);
  if (!pages) {
    col->addWidget(new QLabel("A window with one line of text."), 0, Qt::AlignTop);
    win.show();
    return app.exec();
  }
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* stack = new QStackedWidget;
  stack->addWidget(page("The first page", "A paragraph of text on the first page, long enough to wrap onto a "
                                          "second line in a window of this width, as a page's introduction does."));
  stack->addWidget(page("The second page", "Another paragraph on the second page: the switch from one page to "
                                           "the other is all this program does."));
  col->addWidget(stack, 1);
  auto* rule = new QFrame;
  rule->setFrameShape(QFrame::HLine);
  col->addWidget(rule);
  auto* foot = new QWidget;
  auto* row = new QHBoxLayout(foot);
  row->setContentsMargins(16, 8, 16, 24);
  auto* back = new QPushButton("Back");
  auto* next = new QPushButton("Next");
  row->addWidget(back);
  row->addStretch(1);
  row->addWidget(next);
  col->addWidget(foot);
  auto flip = [stack] { stack->setCurrentIndex(1 - stack->currentIndex()); };
  QObject::connect(back, &QPushButton::clicked, flip);
  QObject::connect(next, &QPushButton::clicked, flip);
  win.show();
  return app.exec();
}
