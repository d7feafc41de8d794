// Errors as values: construction, wrapping and the walks along the chain.
#include "base/error.h"

namespace base {

Error::Error(std::string message) : node_(std::make_shared<Node>()) { node_->message = std::move(message); }

Error::Error(std::string message, const Error& cause) : Error(std::move(message)) {
  node_->cause = std::make_shared<const Error>(cause);
}

Error wrap(std::string_view prefix, const Error& cause) {
  std::string text(prefix);
  text += ": ";
  text += cause.message();
  return Error(std::move(text), cause);
}

bool is(const Error& err, const Error& target) {
  for (const Error* e = &err; e; e = e->cause())
    if (e->same(target)) return true;
  return false;
}

}  // namespace base
