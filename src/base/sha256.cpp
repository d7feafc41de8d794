// SHA-256 through OpenSSL's EVP interface.
#include "base/sha256.h"

#include <cstdlib>

#include <openssl/evp.h>

namespace base {

struct Sha256::State {
  EVP_MD_CTX* ctx = nullptr;
  bool done = false;
  std::string hex;
};

Sha256::Sha256() : st_(std::make_unique<State>()) {
  st_->ctx = EVP_MD_CTX_new();
  // Without a digest context nothing downloaded could be verified; that is a
  // broken installation, not a condition to carry on from.
  if (!st_->ctx || EVP_DigestInit_ex(st_->ctx, EVP_sha256(), nullptr) != 1) std::abort();
}

Sha256::~Sha256() { EVP_MD_CTX_free(st_->ctx); }

void Sha256::update(std::string_view data) {
  if (st_->done || data.empty()) return;
  EVP_DigestUpdate(st_->ctx, data.data(), data.size());
}

std::string Sha256::hexDigest() {
  if (st_->done) return st_->hex;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(st_->ctx, md, &n);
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
