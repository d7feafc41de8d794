// The open-source credits: the list and its dialog.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

namespace kit {

/// One credit as the list shows it (the game config's credit, in Qt text).
struct creditEntry {
  QString name, role, license, url;
};

/// Opens an address (the window's link hook).
using linkHook = std::function<void(const QUrl&)>;

/// A vertical box of credit rows: the name as a link with the external-link
/// icon, and under it "role · licence" in "placeholder". A credit whose
/// address does not parse (or is not http/https) is left out.
QWidget* creditsList(const std::vector<creditEntry>& credits, linkHook open);

/// The credits dialog over `window`: the list in a vertical scroll, the
/// notices line, and "Close". Made anew each time and sized for the window at
/// once; it deletes itself when closed, so keep it in a QPointer while open
/// and size it with creditsSize when the window's size changes.
QDialog* creditsDialog(QWidget* window, const std::vector<creditEntry>& credits, linkHook open);

/// Width min(window width − 48, 560), height min(window height − 96, 520),
/// each at least 0.
QSize creditsSize(QSize window);

/// Whether an address is one the list links to.
bool creditURL(const QString& url, QUrl* out = nullptr);

} // namespace kit
