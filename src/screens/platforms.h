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
};

}  // namespace screens
