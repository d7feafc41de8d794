// The credits list and dialog.
#include "kit/credits.h"

#include "kit/icons.h"
#include "kit/link.h"
#include "kit/palette.h"
#include "kit/quiet.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kit {

// Turns credit entries into a column of links inside a scrolling, window-modal dialog.
// creditsDialog() calls creditsList(), which passes each address through creditURL() and leaves
// out an entry that fails. Each link keeps its own copy of the parsed address and the hook, so the
// credits vector may go away once the list is built. The dialog is returned without being shown.
bool creditURL(const QString& url, QUrl* out) {
  QUrl u(url, QUrl::StrictMode);
  // Only web addresses: a credit's address comes from the game config and
  // is handed to the system opener.
  if (!u.isValid() || u.host().isEmpty() ||
      (u.scheme() != QLatin1String("https") && u.scheme() != QLatin1String("http")))
    return false;
  // Written only on success, so a refused address leaves the caller's QUrl as it was. A null `out`
  // just checks.
  if (out) *out = u;
  return true;
}

QWidget* creditsList(const std::vector<creditEntry>& credits, linkHook open) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(int(currentTheme().size(QStringLiteral("padding"))) * 2);
  for (const creditEntry& c : credits) {
    QUrl u;
    if (!creditURL(c.url, &u)) continue;
    // The name and its icon are one link: one Tab stop, one name.
    auto* head = new linkRow(c.name, [open, u] {
      if (open) open(u);
    });
    auto* line = new quietText(QStringLiteral("placeholder"), QString(), false);
    line->setWordWrap(true);
    // Both values go in at once, so a "%2" inside the role is not taken for a slot.
    line->SetText(QStringLiteral("%1 · %2").arg(c.role, c.license));
    auto* row = new QWidget;
    auto* rl = new QVBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(1);
    rl->addWidget(head);
    rl->addWidget(line);
    l->addWidget(row);
  }
  // Keeps a short list at the top when the scroll area stretches the box.
  l->addStretch(1);
  return box;
}

QSize creditsSize(QSize window) {
  // An 800 by 600 window gives 560 by 504: the width meets its cap, the height is 600 - 96. A tiny
  // window gives 0, not a negative size.
  return {std::max(0, std::min(window.width() - 48, 560)), std::max(0, std::min(window.height() - 96, 520))};
}

QDialog* creditsDialog(QWidget* window, const std::vector<creditEntry>& credits, linkHook open) {
  auto* d = new QDialog(window);
  d->setWindowTitle(QStringLiteral("Open-source credits"));
  d->setWindowModality(Qt::WindowModal);
  // Closing deletes the dialog, so a caller that keeps the pointer must guard it.
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(creditsList(credits, std::move(open)));
  auto* note = new QLabel(QStringLiteral("NOTICES.txt, which came with the wizard, holds each licence's full text."));
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox;
  QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
  QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
  auto* l = new QVBoxLayout(d);
  l->addWidget(scroll, 1);
  l->addWidget(note);
  l->addWidget(buttons);
  if (window) d->resize(creditsSize(window->size()));
  return d;
}

} // namespace kit
