// The texture preset option's own lines on the Options page: the estimate
// of each preset, "Configure…" with the reason it is disabled, the status of
// the local texture page and the saved-choices line; and the running page.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "ready/texture.h"
#include "screens/core.h"
#include "screens/tickets.h"

class QPushButton;
class QScrollArea;
class QWidget;

namespace kit {
class quietText;
}  // namespace kit

namespace screens {

/// The texture preset's lines under its option and the local texture page
/// they start. The Options page owns it: it makes the place for the lines
/// (`slot`, in its scroll `scroll`), fills them on entering and stops the
/// page on leaving; the window's close handler waits for the stop too
/// (`stopPreview`). GUI thread only.
///
///   textureView textures{core};
///   textures.slot = box; textures.scroll = pageScroll;  // the Options page, once
///   textures.fillTextures();                              // entering the Options page
///   (void)textures.stopPreview();                         // leaving it
class textureView : public QObject {
 public:
  explicit textureView(core& w);
  textureView(const textureView&) = delete;
  textureView& operator=(const textureView&) = delete;

  /// Builds the lines into `slot` once, when there is a slot.
  void texControls();
  /// The texture preset's own controls and estimates; nothing without a slot.
  void fillTextures();
  /// The lines as entering shows them first, made ahead and asking
  /// nothing (the estimate waits for the entry); true when a widget
  /// changed.
  bool showTextures();
  /// Asks the estimates in the background.
  void askTextures();
  /// "Configure…": starts the texture page, or opens it again.
  void configureTextures();
  /// Stops the texture page: a wait that returns once it has stopped, or
  /// none when no page runs.
  std::function<void()> stopTextures();
  [[nodiscard]] ready::previewState texState() const;
  /// Start over: an estimate under way is dropped.
  void reset();

  /// Asks the texture page to stop; gives a wait that returns once it has
  /// stopped, or none when no texture page runs. `stopTextures` unless
  /// replaced.
  std::function<std::function<void()>()> stopPreview;

  /// The Options page's place for the lines, under the texture preset
  /// option; none without such an option.
  QWidget* slot = nullptr;
  QScrollArea* scroll = nullptr;   ///< the Options page's scroll, to bring the lines into view
  kit::quietText* est = nullptr;   ///< the estimate
  kit::quietText* need = nullptr;  ///< why "Configure…" is disabled
  QPushButton* btn = nullptr;      ///< "Configure…"
  kit::quietText* status = nullptr;  ///< the texture page's status
  kit::quietText* saved = nullptr;   ///< "Saved: …", hidden until a save exists
  /// The running page (none when none runs): starting until it has an
  /// address, then open.
  std::shared_ptr<ready::preview> preview;
  int stopping = 0;  ///< stops under way

 private:
  /// The kinds of `asks`.
  enum ask : int {
    /// The estimate request (`texRun`): only the newest request's answer
    /// is shown; start over drops it.
    texRun,
    /// The running page's events (its address, its end, a save): they
    /// count only while that page is `preview`; a stop or the page's end
    /// retires them, and the next page's ticket makes them late.
    texPage,
  };

  /// "Configure…" and the lines beside and under it from the state; true
  /// when any changed.
  bool showLines();

  core& w;
  tickets asks{*this};
  /// Each stop under way holds a ticket of a kind of its own (its serial),
  /// so that one stop's end never makes another's late: each end counts.
  tickets stops{*this};
  int stopSerial = 0;
};

}  // namespace screens
