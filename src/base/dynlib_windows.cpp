// Opening a library with the Windows loader.
#include "base/dynlib.h"

#include <windows.h>

namespace base {

dynLib::dynLib(std::initializer_list<const char*> names) {
  for (const char* n : names) {
    name_ = n;
    if ((handle_ = reinterpret_cast<void*>(LoadLibraryA(n)))) return;
    why_ = "cannot open " + name_ + " (error " + std::to_string(GetLastError()) + ")";
  }
}

void* dynLib::symbol(const char* name) {
  if (!handle_) return nullptr;
  void* p = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
  if (!p) why_ = name_ + " has no " + name;
  return p;
}

}  // namespace base
