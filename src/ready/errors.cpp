// The typed errors' texts.
#include "ready/errors.h"

#include <fmt/format.h>

namespace ready {

// Builds the typed errors of getting ready: each make fills its struct, takes the text from it and
// hands both to base::Error, so a caller can find the error by kind and read its fields.
std::string OverlapError::Error() const {
  return fmt::format("the install folder {} overlaps the game's data folder {} (saves and settings): pick another folder",
                     Root, Data);
}

base::Error OverlapError::make(std::string root, std::string data) {
  OverlapError e{std::move(root), std::move(data)};
  // The text is made before the move, because Error() reads the strings that `e` gives away in the
  // next line.
  std::string msg = e.Error();
  return base::Error::typed(std::move(e), std::move(msg));
}

std::string SpaceError::Error() const {
  return fmt::format("the build folder's disk has {:.1f} GB free; the build needs about {:.1f} GB: free some space or "
                     "pick another folder",
                     static_cast<double>(Free) / 1e9, static_cast<double>(Need) / 1e9);
}

base::Error SpaceError::make(uint64_t free, uint64_t need) {
  SpaceError e{free, need};
  std::string msg = e.Error();
  return base::Error::typed(e, std::move(msg));
}

base::Error NeedError::make(std::string msg, runner::Action action) {
  NeedError e{std::move(msg), std::move(action)};
  // Copied, not moved, so that the struct keeps its own Msg beside the error's text.
  std::string text = e.Msg;
  return base::Error::typed(std::move(e), std::move(text));
}

}  // namespace ready
