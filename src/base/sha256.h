// SHA-256 digests as lower-case hex, fed in pieces or all at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace base {

/// An incremental SHA-256 state.
///
///   base::Sha256 h;
///   h.update("abc");
///   std::string hex = h.hexDigest();   // "ba7816bf..."
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view data);
  /// The digest of everything fed so far, as 64 lower-case hex digits. The
  /// state is finished afterwards: later updates are ignored and later calls
  /// give the same digest.
  [[nodiscard]] std::string hexDigest();

 private:
  struct State;
  std::unique_ptr<State> st_;
};

/// The lower-case hex SHA-256 of `data`.
[[nodiscard]] std::string sha256Hex(std::string_view data);

}  // namespace base
