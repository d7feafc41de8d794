// Errors as values: a message, an optional cause, identity and typed payloads.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace base {

/// An error value with a chain of causes.
///
///   static const base::Error errCanceled("canceled");      // a sentinel
///   auto e = base::wrap("git clone", errCanceled);         // "git clone: canceled"
///   base::is(e, errCanceled);                              // true
///   auto s = base::Error::typed(SpaceError{free, need}, "too little space");
///   if (auto* p = base::as<SpaceError>(s)) ...
///
/// Copies share identity: a copy of a sentinel is still that sentinel.
class Error {
 public:
  /// A new error with its own identity.
  explicit Error(std::string message);
  /// A new error whose text is `message` (already holding the cause's text
  /// where the caller wants it) and whose cause is `cause`.
  Error(std::string message, const Error& cause);

  /// An error that carries a typed value, found later with `as<T>`.
  template <typename T>
  static Error typed(T value, std::string message) {
    Error e(std::move(message));
    e.node_->payload = std::make_shared<const T>(std::move(value));
    e.node_->payloadType = std::type_index(typeid(T));
    return e;
  }
  template <typename T>
  static Error typed(T value, std::string message, const Error& cause) {
    Error e(std::move(message), cause);
    e.node_->payload = std::make_shared<const T>(std::move(value));
    e.node_->payloadType = std::type_index(typeid(T));
    return e;
  }

  /// The whole text, causes included where they were written in.
  const std::string& message() const { return node_->message; }
  const char* what() const { return node_->message.c_str(); }
  /// The direct cause, or nullptr.
  const Error* cause() const { return node_->cause.get(); }

  /// Same identity (a copy of the same error).
  bool same(const Error& other) const { return node_ == other.node_; }

  template <typename T>
  const T* payload() const {
    if (!node_->payload || node_->payloadType != std::type_index(typeid(T))) return nullptr;
    return static_cast<const T*>(node_->payload.get());
  }

 private:
  struct Node {
    std::string message;
    std::shared_ptr<const Error> cause;
    std::shared_ptr<const void> payload;
    std::type_index payloadType = std::type_index(typeid(void));
  };
  std::shared_ptr<Node> node_;
};

/// "prefix: <cause's text>", with `cause` kept as the cause.
[[nodiscard]] Error wrap(std::string_view prefix, const Error& cause);

/// True when `err` or any error along its chain of causes is `target`.
[[nodiscard]] bool is(const Error& err, const Error& target);

/// The first typed value of type T along the chain, or nullptr.
template <typename T>
[[nodiscard]] const T* as(const Error& err) {
  for (const Error* e = &err; e; e = e->cause())
    if (const T* p = e->payload<T>()) return p;
  return nullptr;
}

/// A function that can fail returns Result<T>; Status is Result<void>.
/// Both are std::expected<T, Error> with nothing added but [[nodiscard]]:
/// a result that is dropped is a compiler warning. Where dropping one is
/// right, say so with a cast and the reason:
///
///   (void)removeTree(staging);  // the error that got us here matters more
template <typename T>
class [[nodiscard]] Result : public std::expected<T, Error> {
 public:
  using std::expected<T, Error>::expected;
  Result(const std::expected<T, Error>& e) : std::expected<T, Error>(e) {}
  Result(std::expected<T, Error>&& e) : std::expected<T, Error>(std::move(e)) {}
};
using Status = Result<void>;

/// Shorthand for returning an error: `return base::fail("no such file");`
[[nodiscard]] inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected<Error>(Error(std::move(message)));
}
[[nodiscard]] inline std::unexpected<Error> fail(Error err) { return std::unexpected<Error>(std::move(err)); }
/// `return base::failWrap("git clone", r.error());`
[[nodiscard]] inline std::unexpected<Error> failWrap(std::string_view prefix, const Error& cause) {
  return std::unexpected<Error>(wrap(prefix, cause));
}

}  // namespace base
