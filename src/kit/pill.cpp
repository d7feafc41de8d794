// The pill looks and the badge.
#include "kit/pill.h"

#include "kit/quiet.h"

namespace kit {

// Maps a status look to theme colour names and an icon, and builds the badge from them. badge
// takes its ink and fill from pillLook, so both stay in step with it. pillIcon names its inks
// itself, so a changed ink has to be changed in both switches.
pillColors pillLook(pill look) {
  switch (look) {
  case pill::running: return {"wizRunTint", "foreground"};
  case pill::ok: return {"wizOKFill", "wizOKInk"};
  case pill::warn: return {"wizWarnFill", "wizWarnInk"};
  case pill::bad: return {"wizBadFill", "wizBadInk"};
  case pill::primary: return {"primary", "foregroundOnPrimary"};
  case pill::plain: return {"button", "foreground"};
  default: return {"button", "placeholder"};
  }
}

strokeIcon pillIcon(pill look) {
  switch (look) {
  case pill::ok: return stockIcon(QStringLiteral("confirm"), QStringLiteral("wizOKInk"));
  case pill::warn: return stockIcon(QStringLiteral("warning"), QStringLiteral("wizWarnInk"));
  case pill::bad: return stockIcon(QStringLiteral("error"), QStringLiteral("wizBadInk"));
  default: return {};
  }
}

panel* badge(pill look, const QString& text) {
  pillColors c = pillLook(look);
  auto* q = new quietText(c.ink, QStringLiteral("wizSmall"), true);
  q->SetText(text);
  q->setAlignment(Qt::AlignCenter);
  auto* p = newPanel(q, c.fill, QString());
  p->radius = -1;
  p->setPad(8, 0);
  // Fixed both ways, so a layout does not stretch the badge; its height, halved by the negative
  // radius, sets the round ends.
  p->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A badge is a label of its own height; keep the text's line box tight.
  q->setContentsMargins(0, 2, 0, 2);
  return p;
}

} // namespace kit
