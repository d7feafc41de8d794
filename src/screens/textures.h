// The texture preset option's own lines on the Options page: the estimate
// of each preset, "Configure…" with the reason it is disabled, the status of
// the local texture page and the saved-choices line; and the running page.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "ready/texture.h"

class QPushButton;

namespace kit {
class quietText;
}  // namespace kit

namespace screens {

/// The texture controls and the page they start. GUI thread only.
struct textureView {
  QPointer<QWidget> slot;          ///< the Options page's place the controls were built into
  kit::quietText* est = nullptr;   ///< the estimate
  kit::quietText* need = nullptr;  ///< why "Configure…" is disabled
  QPushButton* btn = nullptr;      ///< "Configure…"
  kit::quietText* status = nullptr;  ///< the texture page's status
  kit::quietText* saved = nullptr;   ///< "Saved: …", hidden until a save exists
  /// The running page (none when none runs): starting until it has an
  /// address, then open.
  std::shared_ptr<ready::preview> preview;
  int stopping = 0;  ///< stops under way
};

}  // namespace screens
