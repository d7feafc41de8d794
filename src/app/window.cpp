// The window part of start-up: the GUI application and the wizard's window.
#include <ostream>

#include "app/startup.h"

namespace app {

int showWindow(const StartOptions&, std::ostream& err) {
  err << "wizard: the window is not built yet\n";
  return 1;
}

}  // namespace app
