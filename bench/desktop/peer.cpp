// The bare Qt programs the window's figures are measured against: what a Qt
// program of the wizard's size pays for the same thing on the same display,
// written the way any Qt programmer would write it, with none of the
// wizard's own work.
//
//   wizard_peer text     a 780 × 640 window showing one line of text
//   wizard_peer wizard   a 780 × 640 wizard: a header whose title names the
//                        page, a QStackedWidget of five pages of about forty
//                        widgets each (wrapped paragraphs, framed cards with
//                        line edits and check boxes), one application style
//                        sheet, and Back at the footer's left and Next at its
//                        right, where the wizard has them. Next shows the
//                        following page and Back the one before, round the
//                        five, so every click changes the page. Every page is
//                        built once at the start; nothing is drawn ahead or
//                        kept as a picture.
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr int width = 780, height = 640;

// One style sheet for the whole program, as a themed wizard has.
const char* const styleSheet = R"(
QWidget#frame { background: #f4f5f7; }
QWidget#header { background: #ffffff; border-bottom: 1px solid #dadde2; }
QLabel#title { font-size: 20px; font-weight: 600; color: #1d2330; }
QLabel#step { color: #5b6372; }
QFrame#card { background: #ffffff; border: 1px solid #d6d9de; border-radius: 8px; }
QLabel#cardTitle { font-weight: 600; color: #1d2330; }
QLabel#note { color: #5b6372; }
QLineEdit { background: #ffffff; border: 1px solid #c3c7cd; border-radius: 4px; padding: 3px 6px; }
QLineEdit:focus { border-color: #2f6fde; }
QCheckBox { spacing: 6px; }
QWidget#footer { border-top: 1px solid #dadde2; }
QPushButton { background: #ffffff; border: 1px solid #8a9099; border-radius: 4px; padding: 6px 20px; }
QPushButton:hover { background: #eef1f5; }
QPushButton:pressed { background: #dde2e9; }
QPushButton#next { background: #2f6fde; border-color: #2a63c8; color: #ffffff; }
QPushButton#next:hover { background: #3a78e6; }
QPushButton#next:pressed { background: #2559b8; }
)";

QLabel* paragraph(const QString& text, const char* name = nullptr) {
  auto* l = new QLabel(text);
  l->setWordWrap(true);
  if (name) l->setObjectName(name);
  return l;
}

// A framed card: a title, a paragraph, a labelled line edit, three check
// boxes and a note; nine widgets with the frame.
QFrame* card(int page, int n) {
  auto* f = new QFrame;
  f->setObjectName("card");
  auto* col = new QVBoxLayout(f);
  col->setContentsMargins(14, 12, 14, 12);
  col->setSpacing(6);
  auto* title = new QLabel(QString("Part %1 of page %2").arg(n + 1).arg(page + 1));
  title->setObjectName("cardTitle");
  col->addWidget(title);
  col->addWidget(paragraph(QString("What this part of page %1 is for, in a sentence long enough to wrap onto a "
                                   "second line inside its card.")
                               .arg(page + 1)));
  auto* form = new QFormLayout;
  form->addRow("Name", new QLineEdit(QString("value %1.%2").arg(page + 1).arg(n + 1)));
  col->addLayout(form);
  auto* boxes = new QHBoxLayout;
  for (const char* what : {"Keep", "Check", "Share"}) {
    auto* c = new QCheckBox(what);
    c->setChecked((page + n) % 2 == 0);
    boxes->addWidget(c);
  }
  boxes->addStretch(1);
  col->addLayout(boxes);
  col->addWidget(paragraph("A note under the choices, in a quieter colour, that wraps as well.", "note"));
  return f;
}

// A page: an introduction, four cards in two columns and a closing note;
// thirty-nine widgets with the page itself.
QWidget* page(int n) {
  auto* w = new QWidget;
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(22, 14, 22, 10);
  col->setSpacing(10);
  col->addWidget(paragraph(QString("The introduction of page %1: what it asks and why, as a paragraph that wraps "
                                   "across the width of the window.")
                               .arg(n + 1)));
  auto* grid = new QGridLayout;
  grid->setSpacing(10);
  for (int i = 0; i < 4; ++i) grid->addWidget(card(n, i), i / 2, i % 2);
  col->addLayout(grid);
  col->addWidget(paragraph("A closing note for the page.", "note"));
  col->addStretch(1);
  return w;
}

int wizard(QApplication& app) {
  app.setStyleSheet(styleSheet);
  QWidget win;
  win.setObjectName("frame");
  win.resize(width, height);
  auto* col = new QVBoxLayout(&win);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  auto* header = new QWidget;
  header->setObjectName("header");
  header->setAttribute(Qt::WA_StyledBackground);
  auto* headCol = new QVBoxLayout(header);
  headCol->setContentsMargins(22, 14, 22, 12);
  static const std::array<const char*, 5> titles{"Welcome", "The source", "The targets", "The options", "Review"};
  auto* title = new QLabel(titles[0]);
  title->setObjectName("title");
  auto* step = new QLabel("Step 1 of 5");
  step->setObjectName("step");
  headCol->addWidget(title);
  headCol->addWidget(step);
  col->addWidget(header);

  auto* stack = new QStackedWidget;
  for (int i = 0; i < int(titles.size()); ++i) stack->addWidget(page(i));
  col->addWidget(stack, 1);

  auto* foot = new QWidget;
  foot->setObjectName("footer");
  foot->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(foot);
  row->setContentsMargins(16, 10, 16, 24);
  auto* back = new QPushButton("Back");
  auto* next = new QPushButton("Next");
  next->setObjectName("next");
  row->addWidget(back);
  row->addStretch(1);
  row->addWidget(next);
  col->addWidget(foot);

  auto go = [=](int by) {
    const int i = (stack->currentIndex() + by + stack->count()) % stack->count();
    stack->setCurrentIndex(i);
    title->setText(titles[size_t(i)]);
    step->setText(QString("Step %1 of %2").arg(i + 1).arg(stack->count()));
  };
  QObject::connect(back, &QPushButton::clicked, [=] { go(-1); });
  QObject::connect(next, &QPushButton::clicked, [=] { go(1); });
  win.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const bool pages = argc == 2 && std::strcmp(argv[1], "wizard") == 0;
  if (argc != 2 || (!pages && std::strcmp(argv[1], "text") != 0)) {
    std::fputs("usage: wizard_peer text|wizard\n", stderr);
    return 2;
  }
  QApplication app(argc, argv);
  if (pages) return wizard(app);
  QWidget win;
  win.resize(width, height);
  auto* col = new QVBoxLayout(&win);
  col->addWidget(new QLabel("A window with one line of text."), 0, Qt::AlignTop);
  win.show();
  return app.exec();
}
