// The log pane.
#include "kit/logpane.h"

#include "kit/buttons.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/panel.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace kit {

// Collects lines from any thread under one mutex and draws them in batches on the GUI thread.
// Append and Fail store a line, Clear empties the store, and each arms a single delayed flush
// through the after hook, by default the timer helper here. That flush copies what is new under
// the lock, then updates the collapsed line and the text view without it. Widgets are touched only
// from GUI-thread methods; two running counts, lines added and lines drawn, tell a flush how much
// the view lacks.
void uiAfter(int delayMs, std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (QThread::currentThread() == app->thread()) {
    QTimer::singleShot(delayMs, app, std::move(fn));
    return;
  }
  // A single-shot timer needs the event loop of the thread that starts it, so the call is queued
  // to the GUI thread first. The delay counts from when that thread takes the call, not from now.
  QMetaObject::invokeMethod(
      app, [delayMs, fn = std::move(fn)]() mutable { QTimer::singleShot(delayMs, QCoreApplication::instance(), std::move(fn)); },
      Qt::QueuedConnection);
}

logPane::logPane(std::function<void(const QString&)> tee, QWidget* parent)
    : QWidget(parent), tee_(std::move(tee)), self_(this) {
  show_ = button(QStringLiteral("Details"), stockIcon(QStringLiteral("arrowDropUp"), QStringLiteral("foreground")),
                 [this] { setOpen(true); });
  hide_ = button(QStringLiteral("Hide details"),
                 stockIcon(QStringLiteral("arrowDropDown"), QStringLiteral("foreground")), [this] { setOpen(false); });
  copyBtn_ = button(QStringLiteral("Copy"), stockIcon(QStringLiteral("contentCopy"), QStringLiteral("foreground")),
                    [this] { copyAll(); });
  for (QPushButton* b : {show_, hide_, copyBtn_}) setImportance(b, importance::low);

  const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);

  last_ = new quietText(QStringLiteral("placeholder"), QString(), false);
  last_->setMono(true);
  last_->setElide(true);
  last_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

  collapsed_ = new QWidget;
  auto* cl = new QHBoxLayout(collapsed_);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(int(themeSize(this, QStringLiteral("padding"))));
  cl->addWidget(show_);
  cl->addWidget(last_, 1);

  text_ = new QPlainTextEdit;
  text_->setReadOnly(true);
  text_->setUndoRedoEnabled(false);
  text_->setMaximumBlockCount(shownLines);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setContextMenuPolicy(Qt::NoContextMenu);
  QFont f = mono;
  f.setPixelSize(int(themeSize(this, QStringLiteral("wizSmall"))));
  text_->setFont(f);
  text_->document()->setDocumentMargin(0);
  text_->setMinimumHeight(180);
  text_->setAccessibleName(QStringLiteral("Log"));  // the lines are its value
  // A view of output, not an input: the well behind it shows through, with
  // no input frame, focused or not.
  setOwnSheet(text_, QStringLiteral("QPlainTextEdit { background: transparent; border: none; padding: 6px 8px; }"));
  text_->viewport()->setAutoFillBackground(false);
  // The opened view sits on the card colour so it reads as a well.
  auto* well = newPanel(text_, QStringLiteral("wizPre"), QStringLiteral("wizRing"));
  well->radius = 6;
  well->setPad(1, 1);

  expanded_ = new QWidget;
  auto* el = new QVBoxLayout(expanded_);
  el->setContentsMargins(0, 0, 0, 0);
  el->setSpacing(int(themeSize(this, QStringLiteral("padding"))));
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(hide_);
  top->addStretch(1);
  top->addWidget(copyBtn_);
  el->addLayout(top);
  el->addWidget(well, 1);
  // Matches open_ starting false; from here on setOpen switches the two views together.
  expanded_->hide();

  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(collapsed_);
  l->addWidget(expanded_, 1);
}

logPane* newLogPane(std::function<void(const QString&)> tee) { return new logPane(std::move(tee)); }

// The caller holds mu_. While armed_ is set further lines add no timer, so a thousand lines within
// one batch cost one redraw. The after hook must only schedule: flush takes mu_ too, and running
// it from inside this call would deadlock.
void logPane::armLocked() {
  if (armed_) return;
  armed_ = true;
  // A copy of the guarded pointer goes into the callback, so a redraw that comes due once the pane
  // is gone does nothing.
  QPointer<logPane> self = self_;
  after(batchMs, [self] {
    if (self) self->flush();
  });
}

void logPane::add(const QString& line, bool fail) {
  // Runs before the lock is taken, so tee may itself call Tail or all. With several appending
  // threads, its order can differ from the kept order.
  if (tee_) tee_(line);
  std::lock_guard lock(mu_);
  // One critical section: the tone set by Fail belongs to exactly this line;
  // any later line clears it again.
  tone_ = fail ? QStringLiteral("error") : QString();
  lines_.push_back(line);
  // Counts lines that are later dropped as well, so added_ minus drawn_ stays right once the store
  // is full.
  ++added_;
  if (lines_.size() > size_t(keepLines)) lines_.pop_front();
  armLocked();
}

void logPane::Append(const QString& line) { add(line, false); }

void logPane::Fail(const QString& line) { add(line, true); }

void logPane::Clear() {
  std::lock_guard lock(mu_);
  lines_.clear();
  // added_ is left alone; this flag is what makes the next flush empty the view.
  cleared_ = true;
  tone_.clear();
  armLocked();
}

QStringList logPane::Tail(int n) const {
  std::lock_guard lock(mu_);
  QStringList out;
  if (n <= 0) return out;
  // With 10 lines kept and n 3, from is 7 and the last three are copied; the test keeps the
  // unsigned subtraction from wrapping.
  size_t from = lines_.size() > size_t(n) ? lines_.size() - size_t(n) : 0;
  for (size_t i = from; i < lines_.size(); ++i) out.append(lines_[i]);
  return out;
}

QString logPane::all() const {
  std::lock_guard lock(mu_);
  QString out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += '\n';
    out += lines_[i];
  }
  return out;
}

void logPane::copyAll() {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(all());
}

void logPane::flush() {
  QString newest, tone;
  QStringList fresh;  // what the opened view takes, oldest first
  bool reset = false;
  {
    std::lock_guard lock(mu_);
    // Cleared in the same critical section that copies the lines: a line added afterwards arms a
    // new redraw, so none is left undrawn.
    armed_ = false;
    if (!lines_.empty()) newest = lines_.back();
    tone = tone_;
    std::uint64_t since = added_ - drawn_;
    // After a clear, or when the new lines alone fill the view, it starts
    // again from the newest lines; otherwise it takes just the new ones.
    reset = cleared_ || since >= std::uint64_t(shownLines);
    // With 1200 added and 1190 drawn, take is 10, the last ten lines. After a clear the counts can
    // exceed what is kept: 13 added since the last redraw but only 3 after the clear gives take 3,
    // where 13 would wrap the start index below.
    size_t take = reset ? std::min(lines_.size(), size_t(shownLines)) : size_t(since);
    fresh.reserve(qsizetype(take));
    for (size_t i = lines_.size() - take; i < lines_.size(); ++i) fresh.append(lines_[i]);
    drawn_ = added_;
    cleared_ = false;
  }
  ++flushes_;
  last_->SetColor(tone.isEmpty() ? QStringLiteral("placeholder") : tone);
  // Only the collapsed line is trimmed; the view keeps the line's indentation.
  last_->SetText(newest.trimmed());
  if (reset) {
    text_->clear();
    shownAny_ = false;
  }
  if (!fresh.isEmpty()) {
    QTextCursor c(text_->document());
    c.movePosition(QTextCursor::End);
    // An empty document already has one block, so a break before the first line would leave a
    // blank row on top.
    c.beginEditBlock();
    // One block per line; the block limit drops the oldest off the top.
    if (shownAny_) c.insertBlock();
    c.insertText(fresh.join(QLatin1Char('\n')));
    c.endEditBlock();
    shownAny_ = true;
  }
  // The view is filled while collapsed too, but follows the newest line only when open.
  if (open_) {
    QScrollBar* v = text_->verticalScrollBar();
    v->setValue(v->maximum());
    // The scroll range may still grow once the new text is laid out, so the jump is repeated on
    // the next turn of the event loop. With v as context, the call is dropped if the bar is
    // destroyed first.
    QTimer::singleShot(0, v, [v] { v->setValue(v->maximum()); });
  }
}

void logPane::setOpen(bool open) {
  open_ = open;
  collapsed_->setVisible(!open);
  expanded_->setVisible(open);
  if (open) {
    QScrollBar* v = text_->verticalScrollBar();
    v->setValue(v->maximum());
    QTimer::singleShot(0, v, [v] { v->setValue(v->maximum()); });
  }
  updateGeometry();
  // Comes last, so the owner measures the pane with the new view already showing.
  if (relayout) relayout();
}

} // namespace kit
