// The error dialog with its log help and the game-files risk question.
#include "screens/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPointer>
#include <QLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "base/files.h"
#include "base/http.h"
#include "base/text.h"
#include "kit/text.h"
#include "kit/copy.h"
#include "kit/icons.h"
#include "screens/mainwindow.h"
#include "kit/palette.h"
#include "kit/rows.h"
#include "screens/wizard.h"

namespace screens {

namespace fs = std::filesystem;

using namespace kit;  // the pages are built from the kit's widgets throughout

namespace {

QPushButton* iconButton(const QString& text, const QString& stock) {
  auto* b = new QPushButton(text);
  b->setIcon(stockIcon(stock, "foreground").icon());
  return b;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A dialog over the window (shown with showOver), deleted once it closes.
QDialog* newDialog(Wizard& w, const QString& title) {
  // The window as parent is what showOver later reads to know which window to hold; without a
  // parent the dialog would show with no gate.
  auto* d = new QDialog(w.win);
  d->setWindowTitle(title);
  // Only a close or a reject deletes the dialog, a plain hide() does not. The error dialog relies
  // on this when it steps aside for help and comes back.
  d->setAttribute(Qt::WA_DeleteOnClose);
  return d;
}

// The input a dialog keeps away from the window under it.
bool isInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    // Enter and the hover events are held, but their leaving counterparts are not in the list, so
    // a widget that was lit when the dialog opened can still drop its hover look.
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

// Holds the window's input while its dialog shows; lives as long as the
// dialog (its parent). A hidden dialog holds nothing.
class windowGate : public QObject {
 public:
  // A filter on the application sees the events of every widget, so the window's children need no
  // filter of their own. As a child of the dialog the gate is deleted with it, and Qt then drops
  // the filter.
  windowGate(QDialog* d, QWidget* win) : QObject(d), d_(d), win_(win) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // `win_` is a guarded pointer because the window is not owned here; `d_` needs no guard, being
    // the gate's parent. The visibility test lets the window work again while the dialog is hidden
    // for help.
    if (!isInput(e->type()) || !win_ || !d_->isVisible()) return false;
    auto* w = qobject_cast<QWidget*>(o);
    // The dialog is a window of its own, so its buttons have a different window() and keep their
    // input, as do other top-level windows.
    if (!w || w->window() != win_) return false;
    // A click on the held window brings the dialog forward, so a user who lost sight of it finds
    // out why nothing reacts.
    if (e->type() == QEvent::MouseButtonPress) {
      d_->raise();
      d_->activateWindow();
    }
    return true;
  }

 private:
  QDialog* d_;
  QPointer<QWidget> win_;
};

}  // namespace

std::string errorText(const base::Error& err) {
  // Only a `playerError` carries words meant for the player. Other errors get the general sentence
  // here, while their own message goes to the log and to "Copy error".
  if (const ready::playerError* p = base::as<ready::playerError>(err)) return p->text;
  return "The wizard could not finish that step.";
}

riskQuestion xbeQuestion(const runner::Plan& p) {
  std::string risk = runner::XbeRisk(&p);
  // A plan without `Xbe` gets an empty one, so the fields below can be read in any case.
  runner::PlanXbe v = p.Xbe.value_or(runner::PlanXbe{});
  if (risk == "release")
    return {"A different release of the game",
            fmt::format("Your game is a different release ({}) than the one this port was made for ({}). The build "
                        "may fail or the game may misbehave.",
                        v.Release, v.ReferenceRelease)};
  // This narrower case must stay above the plain "unknown" one, which would otherwise take it and
  // lose the advice to copy the game again.
  if (risk == "unknown" && v.Why == "truncated")
    return {"Unknown game files",
            "Your game's main file looks cut short, as from an unfinished copy. The build may fail or the game may "
            "misbehave. Copying the game again may fix it."};
  if (risk == "unknown")
    return {"Unknown game files",
            "Your game's files are not ones this port knows: another release, a mod or a damaged copy. The build "
            "may fail or the game may misbehave."};
  // Any risk not matched above ends here, an empty one too, so callers must ask only when there is
  // a risk.
  return {"Modded game code",
          fmt::format("Your game's code differs from the one this port was made from ({}). Modded code is not "
                      "supported: the build may crash.",
                      base::join(v.Sections, ", "))};
}

void showOver(QDialog* d) {
  QWidget* win = d->parentWidget() ? d->parentWidget()->window() : nullptr;
  d->setWindowModality(Qt::NonModal);
  // The property marks a dialog that already has its gate. The error dialog passes here again
  // after help, and without the mark each return would add another filter.
  if (win && !d->property("overWindow").toBool()) {
    new windowGate(d, win);
    d->setProperty("overWindow", true);
  }
  d->show();
  d->raise();
  d->activateWindow();
}

void fitWidth(QDialog* d, int w) {
  QLayout* l = d->layout();
  int h = d->minimumSizeHint().height();
  // The size hint alone does not know how the text wraps at this width. If it says 120 but the
  // wrapped layout needs 180 at width w, the dialog gets 180.
  if (l && l->hasHeightForWidth()) h = std::max(h, l->totalHeightForWidth(w));
  d->resize(w, h);
}

// Leaves 48 pixels beside the dialog, up to a width of 420: 780 gives 420, 400 gives 352, and
// anything of 48 or less gives 0.
int stopWidth(int w) { return std::max(0, std::min(420, w - 48)); }

void setDanger(QPushButton* b) {
  // The colours are written into the style sheet as fixed values, so a later theme change shows
  // only after another call.
  QColor fill = themeColor(b, "error");
  QColor ink = themeColor(b, "foregroundOnError");
  b->setStyleSheet(QString("QPushButton { background: %1; color: %2; }").arg(hexColor(fill), hexColor(ink)));
}

// ---- the error dialog ----------------------------------------------------------------

void Wizard::errorBox(const base::Error& err) {
  guiOnly();
  Logf("error: {}", err.message());
  showOver(errorDialog(err));
}

QDialog* Wizard::errorDialog(const base::Error& err) {
  QDialog* d = newDialog(*this, "Something went wrong");
  // The help callbacks can run after the dialog is gone; the guarded pointer then reads null and
  // they do nothing.
  QPointer<QDialog> dp(d);
  auto getHelp = [this, dp, err] {
    if (!dp) return;
    // Hidden, not closed: closing would delete the dialog, and the callback handed to help could
    // not show it again.
    dp->hide();
    helpV.showHelpFor(err, [dp] {
      if (dp) showOver(dp);
    });
  };
  auto* lay = new QVBoxLayout(d);
  lay->addWidget(errorBody(err, getHelp));
  auto* box = new QDialogButtonBox(d);
  QPushButton* close = box->addButton("Close", QDialogButtonBox::RejectRole);
  QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
  lay->addWidget(box);
  return d;
}

QWidget* Wizard::errorBody(const base::Error& err, std::function<void()> getHelp) {
  auto* w = new QWidget;
  auto* lay = new QVBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  QLabel* text = para(qs(errorText(err)));
  text->setObjectName("errorText");
  lay->addWidget(text);
  lay->addWidget(errorHelp(err, logFile()));
  auto* row = new QHBoxLayout;
  QPushButton* help = iconButton("Get help", "help");
  QObject::connect(help, &QPushButton::clicked, w, [getHelp] {
    if (getHelp) getHelp();
  });
  row->addWidget(help);
  row->addStretch(1);
  lay->addLayout(row);
  return w;
}

QWidget* Wizard::errorHelp(const std::optional<base::Error>& err, const fs::path& logPath) {
  return vbox({para("The log says what went wrong. Send it, or the error, to whoever helps you:"),
               mono(qs(base::pathText(logPath))), logButtons(err, logPath)});
}

QWidget* Wizard::logButtons(const std::optional<base::Error>& err, const fs::path& logPath) {
  auto* w = new QWidget;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  // Without an error there is nothing to copy, and the row holds just the two log buttons.
  if (err) {
    QPushButton* copyErr = iconButton("Copy error", "contentCopy");
    QString text = qs(err->message());
    QObject::connect(copyErr, &QPushButton::clicked, w, [text] { QGuiApplication::clipboard()->setText(text); });
    row->addWidget(copyErr);
  }
  QPushButton* copyPath = iconButton("Copy log path", "contentCopy");
  QString pathText = qs(base::pathText(logPath));
  QObject::connect(copyPath, &QPushButton::clicked, w, [pathText] { QGuiApplication::clipboard()->setText(pathText); });
  row->addWidget(copyPath);
  QPushButton* open = iconButton("Open the log folder", "folderOpen");
  QObject::connect(open, &QPushButton::clicked, this, [this, logPath] { openFolder(logPath); });
  row->addWidget(open);
  row->addStretch(1);
  return w;
}

// ---- the risk question ------------------------------------------------------------

QDialog* Wizard::xbeDialog(const runner::Plan& p, std::function<void()> then) {
  riskQuestion q = xbeQuestion(p);
  QDialog* d = newDialog(*this, qs(q.title));
  auto* lay = new QVBoxLayout(d);
  QLabel* text = para(qs(q.text));
  text->setObjectName("riskText");
  lay->addWidget(text);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* cancel = iconButton("Cancel", "arrowBack");
  QPushButton* anyway = new QPushButton("Build anyway");
  // Drawn in the ink of the danger fill, like the button's text.
  anyway->setIcon(stockIcon("warning", "foregroundOnError").icon());
  setDanger(anyway);
  row->addWidget(cancel);
  row->addWidget(anyway);
  lay->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  // The order matters. Hiding first frees the window's input, so whatever `then` opens is not held
  // back; closing comes last because it deletes the dialog. Cancel rejects without calling `then`.
  QObject::connect(anyway, &QPushButton::clicked, d, [d, then] {
    d->hide();
    if (then) then();
    d->close();
  });
  // With no window yet, 780 stands in for its width, which gives the full 420.
  fitWidth(d, stopWidth(win ? win->width() : 780));
  return d;
}

// ---- the newer-wizard notice ---------------------------------------------------------

std::function<std::pair<std::optional<update::Release>, std::string>()> defaultLatest(const Options& o) {
  // The returned function may run long after the caller's options have changed or gone, so it
  // carries its own copy.
  Options copy = o;
  return [copy]() -> std::pair<std::optional<update::Release>, std::string> {
    if (copy.Cfg.private_) return {std::nullopt, "none (a private game has no public releases)"};
    std::string tag;
    // The tag of an update already in use wins over the configured release's. With a local source
    // and no update, neither applies and the tag stays empty.
    if (copy.Update)
      tag = copy.Update->tag;
    else if (!copy.Source)
      tag = copy.Cfg.release.tag;
    base::http::Client client;
    update::Outcome got = update::Latest(base::Scope(), client, copy.Cfg.release.repo, tag);
    return {got.Found, got.Note};
  };
}

}  // namespace screens
