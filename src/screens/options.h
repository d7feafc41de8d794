// The Options page: one control per build option of the game config, its
// hints and links, the font line of an option that needs a font, the reset
// and the foot note, with the texture preset's lines it owns; also the hint
// link the other pages share.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gamecfg/gamecfg.h"
#include "kit/quiet.h"
#include "runner/answers.h"
#include "screens/core.h"
#include "screens/textures.h"
#include "screens/tickets.h"

class QScrollArea;

namespace kit {
class wrapText;
}

namespace screens {

/// `hintLink`: the link's text as a hyperlink with the external-link icon,
/// one link (`kit::linkRow`) that hands the address to `open`; none without a link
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
  /// Shows `found` for an answer that found the font, else `need`; true
  /// when either changed.
  bool set(const std::optional<runner::Font>& font) const;
};

/// A control's widgets, top to bottom, and the action that sets it from
/// the state (true when it changed the control).
struct optionParts {
  std::vector<QWidget*> objs;
  std::function<bool()> sync;
};

/// An option's hint block (or none) and its font lines (or none).
struct hintParts {
  QWidget* block = nullptr;
  std::optional<fontLines> fonts;
};

/// Page 4, "Options": one control per build option of the game config,
/// each change written to the state at once, their hints and font lines,
/// "Reset to recommended" and the foot note. It owns the texture preset's
/// lines and the local texture page (`textures`): it places them under that
/// option, fills them on entering and stops the page on leaving. GUI thread
/// only.
///
///   optionsView options{core};
///   pages[pOptions] = &options.optionsPage();
class optionsView : public QObject, public page {
 public:
  explicit optionsView(core& w) : textures(w), w(w) {}
  optionsView(const optionsView&) = delete;
  optionsView& operator=(const optionsView&) = delete;

  /// Builds the page once: a box per option in a card, the reset, the foot
  /// note outside the scroll.
  page& optionsPage();
  /// The controls as the state holds them, asking nothing (no font check,
  /// no estimate).
  void showState() override { showOptions(); }
  void enter() override { fillOptions(); }
  /// Leaving stops the local texture page.
  void leave() override;
  [[nodiscard]] optionParts optionControl(const gamecfg::Option& o);
  [[nodiscard]] hintParts optionHint(const gamecfg::Option& o);
  /// An option's value from its control: written to the state at once, a
  /// refusal reported.
  void setOptionValue(const gamecfg::Option& o, const std::string& value);
  /// Entering the page: the controls from the state, the font check, the
  /// replaced notes, the texture lines and the foot note.
  void fillOptions();
  /// What `fill` does; true when a widget changed.
  bool showOptions();
  void resetOptions();
  void checkFont();
  /// The notes that the texture preset replaces a pack; true when one
  /// was shown or hidden.
  bool showReplaced();
  /// Start over: the texture estimate under way is dropped; the values
  /// live in the state, which start over makes anew.
  void reset() override;

  std::vector<std::function<bool()>> optionsSync;  ///< one per option, config order
  std::vector<fontLines> fonts;
  kit::wrapText* optionsNote = nullptr;            ///< the foot note, outside the scroll
  std::map<std::string, QWidget*> texReplaced;     ///< option key -> "the preset replaces this pack"
  QScrollArea* scroll = nullptr;                   ///< the page's scroll view
  /// The texture preset's lines under its option and the local texture
  /// page; its `slot` stays none without a preset option.
  textureView textures;

 private:
  /// The kinds of `asks`.
  enum ask : int {
    /// The font check (`fontRun`): only the newest request's answer is shown.
    fontRun,
  };

  /// The controls, the replaced notes and the foot note from the state;
  /// true when any changed.
  bool showControls();

  core& w;
  tickets asks{*this};
};

}  // namespace screens
