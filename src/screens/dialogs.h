// The error dialog's texts, the game-files risk question and the small
// dialog helpers the window shares.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"
#include "runner/answers.h"
#include "update/update.h"

class QDialog;
class QWidget;
class QPushButton;

namespace screens {

struct Options;
class Wizard;

/// The error dialog's sentence: the first `playerError` in the chain, else
/// "The wizard could not finish that step."
[[nodiscard]] std::string errorText(const base::Error& err);

/// The risk question for a plan whose risk is not empty: a title and a text.
struct riskQuestion {
  std::string title;
  std::string text;
};
[[nodiscard]] riskQuestion xbeQuestion(const runner::Plan& p);

/// The default of the `latest` hook, over a copy of the options: none for a
/// private game, else the newer-release lookup against the release the
/// check compares with.
[[nodiscard]] std::function<std::pair<std::optional<update::Release>, std::string>()> defaultLatest(
    const Options& o);

/// Shows a dialog over the window it was made for (its parent's window).
/// While it shows, the window's content takes no input, as under a modal
/// dialog, but the window's own close request still reaches the window:
/// Qt drops that request for a window under a modal dialog, and closing
/// must end the program whatever dialog is open.
///   auto* d = new QDialog(w.win);  ...  showOver(d);
void showOver(QDialog* d);

/// Gives a dialog the width w and the height its wrapped content needs at
/// that width (its minimum height).
void fitWidth(QDialog* d, int w);

/// `stopWidth`: the width of the stop and risk dialogs for a content width.
[[nodiscard]] int stopWidth(int w);

/// A button that stands out as dangerous (the theme's "error" fill).
void setDanger(QPushButton* b);

}  // namespace screens
