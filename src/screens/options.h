// The Options page: one control per build option of the game config, its
// hints and links, the font line of an option that needs a font, the reset
// and the foot note; also the hint builders the other pages share.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gamecfg/gamecfg.h"
#include "kit/quiet.h"
#include "runner/answers.h"

class QScrollArea;

namespace kit {
class wrapText;
}

namespace screens {

/// `hintText`: a quiet, wrapped hint in "placeholder" at "helperText".
kit::quietText* hintText(const QString& text);

/// `hintLink`: the link's text as a hyperlink with the external-link icon,
/// one tappable row that hands the address to `open`; none without a link
/// or when its address does not parse.
///
///   if (QWidget* row = screens::hintLink(opt.hint_link, [&](const std::string& u) { openLink(u); })) ...
QWidget* hintLink(const std::optional<gamecfg::Link>& link, std::function<void(const std::string&)> open);

/// `fontLines`: what an option that needs a font shows: the font hint
/// (`need`) while the font is missing or not known to be there, else the
/// line that names it installed (`found`).
struct fontLines {
  QWidget* need = nullptr;
  kit::quietText* found = nullptr;
  /// Shows `found` for an answer that found the font, else `need`.
  void set(const std::optional<runner::Font>& font) const;
};

/// A control's widgets, top to bottom, and the action that sets it from
/// the state.
struct optionParts {
  std::vector<QWidget*> objs;
  std::function<void()> sync;
};

/// An option's hint block (or none) and its font lines (or none).
struct hintParts {
  QWidget* block = nullptr;
  std::optional<fontLines> fonts;
};

/// The Options page's own widgets and counters. GUI thread only.
struct optionsView {
  std::vector<std::function<void()>> optionsSync;  ///< one per option, config order
  std::vector<fontLines> fonts;
  uint64_t fontRun = 0;                            ///< the font check's generation
  kit::wrapText* optionsNote = nullptr;                 ///< the foot note, outside the scroll
  std::map<std::string, QWidget*> texReplaced;     ///< option key -> "the preset replaces this pack"
  /// The place under the texture preset option for that option's own
  /// controls (empty until they are built); none without a preset option.
  QWidget* texSlot = nullptr;
  QScrollArea* scroll = nullptr;                   ///< the page's scroll view
};

}  // namespace screens
