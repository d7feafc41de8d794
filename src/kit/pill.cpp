// The pill looks and the badge.
#include "kit/pill.h"

#include "kit/quiet.h"

namespace kit {

pillColors pillLook(int look) {
  switch (look) {
  case pillRunning: return {"wizRunTint", "foreground"};
  case pillOK: return {"wizOKFill", "wizOKInk"};
  case pillWarn: return {"wizWarnFill", "wizWarnInk"};
  case pillBad: return {"wizBadFill", "wizBadInk"};
  case pillPrimary: return {"primary", "foregroundOnPrimary"};
  case pillPlain: return {"button", "foreground"};
  default: return {"button", "placeholder"};
  }
}

strokeIcon pillIcon(int look) {
  switch (look) {
  case pillOK: return stockIcon(QStringLiteral("confirm"), QStringLiteral("wizOKInk"));
  case pillWarn: return stockIcon(QStringLiteral("warning"), QStringLiteral("wizWarnInk"));
  case pillBad: return stockIcon(QStringLiteral("error"), QStringLiteral("wizBadInk"));
  default: return {};
  }
}

panel* badge(int look, const QString& text) {
  pillColors c = pillLook(look);
  auto* q = new quietText(c.ink, QStringLiteral("wizSmall"), true);
  q->SetText(text);
  q->setAlignment(Qt::AlignCenter);
  auto* p = newPanel(q, c.fill, QString());
  p->radius = -1;
  p->setPad(8, 0);
  p->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A badge is a label of its own height; keep the text's line box tight.
  q->setContentsMargins(0, 2, 0, 2);
  return p;
}

} // namespace kit
