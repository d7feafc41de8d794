// Opening a library with the dynamic loader.
#include "base/dynlib.h"

#include <dlfcn.h>

namespace base {

dynLib::dynLib(std::initializer_list<const char*> names) {
  for (const char* n : names) {
    name_ = n;
    if ((handle_ = dlopen(n, RTLD_NOW | RTLD_LOCAL))) return;
    const char* e = dlerror();
    why_ = e ? e : "cannot open " + name_;
  }
}

void* dynLib::symbol(const char* name) {
  if (!handle_) return nullptr;
  dlerror();
  void* p = dlsym(handle_, name);
  if (!p) why_ = name_ + " has no " + name;
  return p;
}

}  // namespace base
