// The shared wording.
#include "kit/copy.h"

#include <algorithm>

namespace kit {

// Keeps the shared wording in maps local to their functions, each built on its first call and
// handed out by const reference, so no caller depends on the order in which static objects are
// initialised. Lookups go through find(), and a miss is settled by the reader: outClashText()
// returns an empty string, while welcomeIntro() shows the target's own name. The remaining
// functions put a game's name or a tag into a fixed sentence, with welcomeIntro() also drawing on
// targetRank() and platformPhrases().
const wording& platformPhrases() {
  static const wording t = {
      {"windows", "a Windows PC"},
      {"macos", "a Mac"},
      {"steamos", "a Linux PC such as the Steam Deck"},
  };
  return t;
}

const wording& platformNames() {
  static const wording t = {
      {"windows", "Windows"},
      {"macos", "macOS"},
      {"steamos", "Steam Deck or Linux"},
  };
  return t;
}

// These carry "the", for a sentence about one particular device, where platformPhrases() says "a".
const wording& deviceNames() {
  static const wording t = {
      {"windows", "the Windows PC"},
      {"macos", "the Mac"},
      {"steamos", "the Steam Deck or Linux PC"},
  };
  return t;
}

const wording& installSteps() {
  static const wording t = {
      {"windows",
       "Run the setup program on the Windows PC. It installs for your user only and adds a Start menu entry. "
       "Installing copies the game files again, so the PC needs about as much free space as the bundle takes."},
      {"macos",
       "Open the .dmg and drag the app to Applications. The first time, right-click the app and choose Open (it is "
       "not signed)."},
      {"steamos",
       "Copy the .tar to the Steam Deck or Linux PC, unpack it and run ./install.sh --steam in a terminal: it "
       "installs the game and adds it to Steam."},
  };
  return t;
}

// The "steamos" command leaves out --steam here, which installSteps() includes because a first
// install also adds the game to Steam.
const wording& updateHowTo() {
  static const wording t = {
      {"windows", "Copy the folder to the Windows PC and double-click apply.exe in it: it updates the installed version."},
      {"macos", "Open the .dmg and double-click apply.command: it updates the app in Applications."},
      {"steamos",
       "Copy the .tar to the Steam Deck or Linux PC, unpack it and run ./install.sh in a terminal: it updates the "
       "installed version."},
  };
  return t;
}

// The first string gets the update onto the device and the second applies it. The ** marks are
// Markdown bold, so a plain-text label would show them as asterisks.
const std::map<QString, std::pair<QString, QString>>& updateSteps() {
  static const std::map<QString, std::pair<QString, QString>> t = {
      {"windows",
       {"Copy the update folder to the Windows PC.", "Double-click **apply.exe** in it. It updates the installed version."}},
      {"macos",
       {"Copy the .dmg to the Mac.", "Open it and double-click **apply.command**. It updates the app in Applications."}},
      {"steamos",
       {"Copy the .tar to the Steam Deck or Linux PC and unpack it.",
        "Run **./install.sh** in a terminal in its folder. It updates the installed version."}},
  };
  return t;
}

const wording& outClashTexts() {
  static const wording t = {
      {"data",
       "The output folder must not be, hold or sit inside the game's data folder, where your saves and settings live. "
       "Pick another one."},
      {"src",
       "The output folder must not be, hold or sit inside the build folder's src folder, which a rebuild rewrites. "
       "Pick another one."},
      {"dump",
       "The output folder must not be, hold or sit inside your game's folder. Pick another output folder on the "
       "Welcome page."},
  };
  return t;
}

// An unknown kind and an empty one both miss the table, so callers can test the result for
// emptiness.
QString outClashText(const QString& kind) {
  auto it = outClashTexts().find(kind);
  return it == outClashTexts().end() ? QString() : it->second;
}

// The map iterates in key order, not in the order of the work: "build" comes first and "textures"
// last. A list of stages needs its order from elsewhere.
const wording& stageLabels() {
  static const wording t = {
      {"import", "Copy your game files"},
      {"enhance hud", "Redraw the HUD and menus"},
      {"textures", "Sharpen the textures"},
      {"plan", "Build the game"},
      {"setup", "Get the tools"},
      {"generate", "Translate the game's code"},
      {"build", "Compile"},
      {"package", "Make the installer"},
  };
  return t;
}

// The strings fill tweakText by position: name, made, keeps, none, clear, removes, renew. All are
// QString, so two swapped entries would still compile. The last two are lower-case fragments
// without a full stop, unlike the sentences before them.
const std::map<QString, tweakText>& tweakTexts() {
  static const std::map<QString, tweakText> t = {
      {"hud_pack",
       {"Sharper HUD", "A new sharper HUD is made from your game files and replaces the device's.",
        "Unticked: the device's sharper HUD stays as it is.", "Unticked: no sharper HUD.",
        "Removes the sharper HUD from the device's build.", "removes the sharper HUD", "a new sharper HUD"}},
      {"texture_pack",
       {"Sharper textures", "New sharper textures are made from your game files and replace the device's.",
        "Off: the device's sharper textures stay as they are.", "Off: no sharper textures.",
        "Removes the sharper textures from the device's build.", "removes the sharper textures",
        "new sharper textures"}},
  };
  return t;
}

QString welcomeHeading(const QString& game) { return QStringLiteral("Build %1 for your own computer").arg(game); }

int targetRank(const QString& target) { return target == QLatin1String("steamos") ? 1 : 0; }

QString welcomeIntro(const QString& game, const QStringList& targets) {
  QStringList order = targets;
  // Stable, so targets of equal rank keep the caller's order: steamos, windows, macos becomes
  // windows, macos, steamos.
  std::stable_sort(order.begin(), order.end(),
                   [](const QString& a, const QString& b) { return targetRank(a) < targetRank(b); });
  QStringList items;
  for (const QString& t : order) {
    // A target without a phrase is shown under its raw name rather than dropped.
    auto it = platformPhrases().find(t);
    items.append(it == platformPhrases().end() ? t : it->second);
  }
  QString joined;
  // Two items give "a Windows PC or a Mac". Three give "a Windows PC, a Mac, or a Linux PC such as
  // the Steam Deck", with a comma before the "or".
  if (items.size() == 1) joined = items[0];
  else if (items.size() == 2) joined = items[0] + QStringLiteral(" or ") + items[1];
  else if (items.size() > 2) joined = items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", or ") + items.last();
  // Filled in one pass so a '%' in the game's name is never read as a slot.
  return QStringLiteral("This wizard turns your own copy of %1 into a version that runs on %2. It asks a few "
                        "questions, then the build runs on its own; this can take a while.")
      .arg(game, joined);
}

QString lowerFirst(const QString& s) {
  // Returns before s[0] is read, which an empty string does not have.
  if (s.isEmpty()) return s;
  // The first code point, which may be a surrogate pair.
  const qsizetype n = s[0].isHighSurrogate() && s.size() > 1 && s[1].isLowSurrogate() ? 2 : 1;
  // Only the first character is lowered, so names further on keep their capitals: "The Mac"
  // becomes "the Mac".
  return s.left(n).toLower() + s.mid(n);
}

QString noGameText(const QString& game) {
  return QStringLiteral("This program holds no code or files from %1. The game comes from your own disc image or "
                        "game folder, and what it builds is for your own computers only.")
      .arg(game);
}

// Joined rather than filled in with arg(), so a '%' in the tag stays plain text.
QString newerTitle(const QString& tag) { return QStringLiteral("A newer wizard is available: ") + tag; }

QString dumpIntro(const QString& game) {
  return QStringLiteral("Pick your own copy of %1: a disc image (.iso or .xiso), or the folder that holds default.xbe. "
                        "The wizard checks that it is the right game and copies the files into its own folder; your "
                        "original is not changed.")
      .arg(game);
}

QString dumpDialogTitle(const QString& game) { return QStringLiteral("Your copy of ") + game; }

} // namespace kit
