// SHA-256 through OpenSSL's EVP interface.
#include "base/sha256.h"

#include <cstdio>
#include <cstdlib>

#include <openssl/evp.h>

#include "base/dynlib.h"

namespace base {
namespace {

// OpenSSL's digest functions, from the library opened on the first use.
struct evpFns {
  decltype(&EVP_MD_CTX_new) ctxNew = nullptr;
  decltype(&EVP_MD_CTX_free) ctxFree = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_DigestInit_ex) init = nullptr;
  decltype(&EVP_DigestUpdate) update = nullptr;
  decltype(&EVP_DigestFinal_ex) final = nullptr;
};

const evpFns& evp() {
  static const evpFns f = [] {
    static dynLib lib{WIZARD_CRYPTO_LIB};
    evpFns e;
    // Without them nothing downloaded could be verified; that is a broken
    // installation, not a condition to carry on from.
    if (!lib.get(e.ctxNew, "EVP_MD_CTX_new") || !lib.get(e.ctxFree, "EVP_MD_CTX_free") ||
        !lib.get(e.sha256, "EVP_sha256") || !lib.get(e.init, "EVP_DigestInit_ex") ||
        !lib.get(e.update, "EVP_DigestUpdate") || !lib.get(e.final, "EVP_DigestFinal_ex")) {
      std::fprintf(stderr, "%s\n", lib.why().c_str());
      std::abort();
    }
    return e;
  }();
  return f;
}

}  // namespace

struct Sha256::State {
  EVP_MD_CTX* ctx = nullptr;
  bool done = false;
  std::string hex;
};

Sha256::Sha256() : st_(std::make_unique<State>()) {
  const evpFns& e = evp();
  st_->ctx = e.ctxNew();
  // Without a digest context nothing downloaded could be verified; that is a
  // broken installation, not a condition to carry on from.
  if (!st_->ctx || e.init(st_->ctx, e.sha256(), nullptr) != 1) std::abort();
}

Sha256::~Sha256() { evp().ctxFree(st_->ctx); }

void Sha256::update(std::string_view data) {
  if (st_->done || data.empty()) return;
  evp().update(st_->ctx, data.data(), data.size());
}

std::string Sha256::hexDigest() {
  if (st_->done) return st_->hex;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  evp().final(st_->ctx, md, &n);
  st_->done = true;
  static const char digits[] = "0123456789abcdef";
  st_->hex.reserve(n * 2);
  for (unsigned int i = 0; i < n; ++i) {
    st_->hex += digits[md[i] >> 4];
    st_->hex += digits[md[i] & 15];
  }
  return st_->hex;
}

std::string sha256Hex(std::string_view data) {
  Sha256 h;
  h.update(data);
  return h.hexDigest();
}

}  // namespace base
