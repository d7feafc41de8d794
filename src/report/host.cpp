// This computer's facts for the help report.
#include "report/host.h"

#include "hostinfo/host.h"
#include "hostinfo/hostinfo.h"

namespace report {

hostFacts thisHost() {
  hostFacts h;
  h.home = hostinfo::homeDir();
  h.user = currentUser();
  h.hostName = hostName();
  h.windows = hostinfo::thisHost.windows();
  h.deck = !h.windows && hostinfo::IsDeck();
  return h;
}

}  // namespace report
