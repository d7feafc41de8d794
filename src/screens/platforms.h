// The Platforms page's home: the box rebuilt on every entry and the
// platform cards it holds now.
#pragma once

#include <map>
#include <string>

class QVBoxLayout;
class QWidget;

namespace kit {
class choiceCard;
}

namespace screens {

/// Held by the window as `platforms`.
struct platformsView {
  QWidget* targetBoxW = nullptr;   ///< the page's vertical box, in a vertical scroll
  QVBoxLayout* targetBox = nullptr;
  std::map<std::string, kit::choiceCard*> cards;  ///< by target, as built last
  /// What the box was made from, ticks aside: a fill from the same keeps
  /// the box as it stands.
  std::string madeFrom;
  QWidget* checksHolder = nullptr;  ///< where the box holds the checks view
};

}  // namespace screens
