// What the help report needs to know of this computer and its user.
#pragma once

#include <optional>
#include <string>

namespace report {

/// The current user's names, as the system gives them.
struct userNames {
  std::string login;     ///< may carry a domain ("OFFICE\\ann")
  std::string fullName;  ///< empty when the system knows none
};

/// The facts the scrubber is made from.
struct hostFacts {
  std::string home;               ///< the home folder, empty when unknown
  std::optional<userNames> user;  ///< none when the user cannot be found
  std::string hostName;           ///< the computer's host name, possibly with a domain
  bool deck = false;              ///< this computer is a Steam Deck
  bool windows = false;           ///< the host's paths are Windows paths
};

/// This computer's facts.
[[nodiscard]] hostFacts thisHost();

// Per system (host_posix.cpp, host_windows.cpp):

/// The current user, or none.
[[nodiscard]] std::optional<userNames> currentUser();
/// The computer's host name, or empty.
[[nodiscard]] std::string hostName();
/// The path's short (8.3) form on Windows; empty when it has none different
/// from the path, and always empty elsewhere.
[[nodiscard]] std::string shortPath(const std::string& path);

}  // namespace report
