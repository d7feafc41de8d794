// The player-facing wording that several pages share: tables by target,
// build stage, output-folder clash and tweak, and a few small text functions.
// Built once, never changed.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <utility>

namespace kit {

using wording = std::map<QString, QString>;

/// By target ("windows", "macos", "steamos"); a target a table lacks has no
/// entry and its reader decides what to show. The check rows' "Build for"
/// titles live in ready::buildTitles, beside the rows that read them: the
/// engine does not reach the kit.
const wording& platformPhrases();  ///< "a Windows PC", ... (welcomeIntro)
const wording& platformNames();    ///< "Windows", "macOS", "Steam Deck or Linux"
const wording& deviceNames();      ///< "the Windows PC", ...
const wording& installSteps();     ///< one paragraph per target
const wording& updateHowTo();      ///< one paragraph per target
/// Two Markdown lines per target, in order.
const std::map<QString, std::pair<QString, QString>>& updateSteps();
/// By clash kind of the output folder: "data", "src", "dump".
const wording& outClashTexts();
/// The refusal for a clash kind, or empty for none or an unknown kind.
QString outClashText(const QString& kind);

/// By build stage name ("import", "enhance hud", "textures", "plan",
/// "setup", "generate", "build", "package").
const wording& stageLabels();

/// The texts of one asset tweak of a build.
struct tweakText {
  QString name, made, keeps, none, clear, removes, renew;
};
/// By the tweak's plan name: "hud_pack", "texture_pack".
const std::map<QString, tweakText>& tweakTexts();

/// "Build %s for your own computer".
QString welcomeHeading(const QString& game);
/// The Welcome page's introduction naming the platforms ("steamos" last).
QString welcomeIntro(const QString& game, const QStringList& targets);
/// 1 for "steamos", 0 for any other.
int targetRank(const QString& target);
/// The first character lower-cased by the Unicode rules; the rest unchanged.
QString lowerFirst(const QString& s);
QString noGameText(const QString& game);
/// "A newer wizard is available: " + tag.
QString newerTitle(const QString& tag);
QString dumpIntro(const QString& game);
/// "Your copy of " + game.
QString dumpDialogTitle(const QString& game);

} // namespace kit
