// The build command line's calling contract: the words other packages rely on.
#include "model/qln.h"

#include <gtest/gtest.h>

namespace {

using model::qln::Args;

// Pins the exact words and their order: UVArgs puts a fixed run prefix before the script path and
// appends the sub-command's own words after it, here doctor --json.
TEST(Qln, ScriptAndUVWords) {
  EXPECT_EQ(model::qln::Script("glidex"), "glidex.py");
  EXPECT_EQ(model::qln::UVArgs("/src/glidex.py", model::qln::Doctor()),
            (Args{"run", "--no-project", "--quiet", "--python", "3.12", "python", "/src/glidex.py", "doctor",
                  "--json"}));
}

// Import places its argument behind the sub-command; the other calls here take none and give fixed
// lists.
TEST(Qln, SubCommands) {
  EXPECT_EQ(model::qln::Font(), (Args{"wizard", "font", "--json"}));
  EXPECT_EQ(model::qln::DevConfig(), (Args{"wizard", "config", "--json", "--dev"}));
  EXPECT_EQ(model::qln::Clean(), (Args{"clean", "--bundles", "--build", "--yes", "--json"}));
  EXPECT_EQ(model::qln::Preview(), (Args{"enhance", "preview", "--no-browser", "--exit-on-stdin-eof"}));
  EXPECT_EQ(model::qln::Import("D"), (Args{"import", "D"}));
  EXPECT_EQ(model::qln::EnhanceHud(), (Args{"enhance", "hud"}));
}

}  // namespace
