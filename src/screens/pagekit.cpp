// Small helpers the pages share.
#include "screens/pagekit.h"

#include <QHBoxLayout>
#include <QWidget>

#include "kit/icons.h"
#include "kit/quiet.h"
#include "kit/wraptext.h"
#include "ready/update.h"
#include "screens/threads.h"

namespace screens {

using namespace kit;

// The trailing underscore is there because `short` is a C++ keyword.
std::string short_(std::string_view commit) { return ready::cutChars(commit, 12); }

// The line comes back without a parent, so the caller must place it in a layout or own it.
quietText* hintText(const QString& text) {
  auto* t = new wrapText(QStringLiteral("placeholder"), QStringLiteral("helperText"), false);
  t->SetText(text);
  return t;
}

// Top alignment keeps the icon beside the first line when the text wraps.
QWidget* blockedLine(const QString& text) {
  auto* w = new QWidget;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  auto* icon = new iconView(stockIcon("warning", "warning"), 18);
  row->addWidget(icon, 0, Qt::AlignTop);
  quietText* t = newQuiet("warning", "", false);
  t->setWrap(true);
  t->SetText(text);
  row->addWidget(t, 1);
  return w;
}

// Null is ignored. Once detached, the old parent no longer deletes the widget; the deferred call
// must.
void dropLater(QWidget* w) {
  if (!w) return;
  w->hide();
  w->setParent(nullptr);
  deleteAfterPaints(w);
}

}  // namespace screens
