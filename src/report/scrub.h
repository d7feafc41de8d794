// Redaction of the help report: the home folder in all its spellings, other
// users' folders, the user's and the computer's names, e-mail addresses,
// long hexadecimal and UUID-form ids, hardware and account ids, a Steam
// account's ids, and secrets: in addresses, in settings whose key names
// one, and by their shape.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace report {

struct hostFacts;
class markedText;  // a text being scrubbed, with what is hidden so far (scrub.cpp)

/// One name to hide and its placeholder.
struct namedRE {
  std::string name;                   ///< the name as given, trimmed
  std::shared_ptr<const re2::RE2> re;  ///< the name between two non-alphanumerics
  std::string with;                   ///< "<user>" or "<computer>"
};

/// The redaction rules for one computer and user. Made once, never changed;
/// safe to share between threads.
///
///   auto s = report::newScrubber("C:\\Users\\Ann Lee", {"Ann Lee"}, "ANN-PC", true, {});
///   s.scrub("C:/Users/Ann Lee/x on ANN-PC");   // "~/x on <computer>"
class scrubber {
 public:
  /// The text with every private value hidden. Bytes that are not UTF-8
  /// become U+FFFD first, so the patterns see the whole text. Each rule finds
  /// values in the text and in its decoded view (percent-encoding, JSON and
  /// Python escapes, doubled backslashes, HTML's references, git's and a
  /// shell's quoting: see decodeEscapes), and hides them
  /// where they stand in the text as written. Rules run in order over the
  /// text with what earlier rules hid marked as one placeholder each, so a
  /// placeholder never joins two pieces into a value, nor splits one.
  [[nodiscard]] std::string scrub(std::string_view text) const;

  std::vector<std::shared_ptr<const re2::RE2>> homes;  ///< one per home spelling, longest first
  std::vector<namedRE> names;                         ///< longest name first

 private:
  friend scrubber newScrubber(std::string_view, const std::vector<std::string>&, std::string_view, bool,
                              const std::vector<std::string>&);
  /// Every rule once, in order, over a text whose earlier findings are
  /// marked; `whole` is false for a decoded view, whose lines are not
  /// neighbours in the text.
  void hide(markedText& t, bool whole) const;

  std::shared_ptr<const re2::RE2> anyHome;  ///< the home spellings in one pattern, longest first
  std::shared_ptr<const re2::RE2> anyName;  ///< the names in one pattern, one group each, longest first
};

/// Rules for a home folder (with further spellings of it, such as its short
/// form), the user's names and the computer's name. `foldCase` makes the home
/// folder match without regard to case; names always do. Names shorter than
/// three characters and the placeholder words are never hidden.
[[nodiscard]] scrubber newScrubber(std::string_view home, const std::vector<std::string>& names,
                                   std::string_view computer, bool foldCase,
                                   const std::vector<std::string>& moreHomes);

/// The path's short (8.3) form, or empty when it has none that differs.
using shortPathFn = std::function<std::string(const std::string&)>;

/// The rules for the given computer and user: the home folder, the login
/// name after any domain, the full name, the home folder's last element,
/// the host name up to its first dot, and the home folder's short form.
/// On a Steam Deck its own user "deck" and host "steamdeck" are kept.
[[nodiscard]] scrubber hostScrubber(const hostFacts& host, const shortPathFn& shortPath);
/// The rules for this computer and its current user.
[[nodiscard]] scrubber hostScrubber();

}  // namespace report
