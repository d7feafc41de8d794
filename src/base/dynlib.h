// Libraries the program needs for some of its work only (downloads, unpacking,
// checksums), opened the first time that work comes instead of at the start:
// loading them and what they pull in took a good part of the window's start.
#pragma once

#include <initializer_list>
#include <string>

namespace base {

/// A shared library opened by name on first use and kept open for the rest
/// of the process, so the functions taken from it stay valid.
///
///   static base::dynLib lib{"libz.so.1"};
///   int (*fn)(int) = nullptr;
///   if (!lib.get(fn, "zlibCompileFlags")) return fail(lib.why());
class dynLib {
 public:
  /// Tries each name in turn; the first that opens is the library.
  explicit dynLib(std::initializer_list<const char*> names);
  dynLib(const dynLib&) = delete;
  dynLib& operator=(const dynLib&) = delete;

  [[nodiscard]] bool loaded() const { return handle_ != nullptr; }
  /// Why the library or the last function asked for is missing.
  [[nodiscard]] const std::string& why() const { return why_; }

  /// Sets `fn` to the library's function `name`; false (and `why`) when the
  /// library did not open or has no such function.
  template <typename F>
  bool get(F& fn, const char* name) {
    fn = reinterpret_cast<F>(symbol(name));
    return fn != nullptr;
  }

 private:
  void* symbol(const char* name);
  void* handle_ = nullptr;
  std::string name_, why_;
};

}  // namespace base
