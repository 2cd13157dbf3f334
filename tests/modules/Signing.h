#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/modules/ModuleLoader.h"

namespace modtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// An Ed25519 key pair made for one test run.
class SigningKey {
 public:
  SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
    if (!key_) throw std::runtime_error("key generation failed");
  }
  ~SigningKey() { EVP_PKEY_free(key_); }
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  std::string PublicHex() const {
    std::uint8_t raw[32];
    std::size_t len = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_, raw, &len);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : raw) {
      hex += digits[b >> 4];
      hex += digits[b & 15];
    }
    return hex;
  }

  // The module's bytes as a code-module asset carries them: code, signature, trailer.
  Bytes Sign(const Bytes& code) const {
    std::uint8_t sig[64];
    std::size_t len = sizeof sig;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_) == 1 &&
              EVP_DigestSign(ctx, sig, &len, code.data(), code.size()) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok) throw std::runtime_error("signing failed");
    Bytes out = code;
    out.insert(out.end(), sig, sig + len);
    auto magic = modules::ModuleLoader::kTrailerMagic;
    out.insert(out.end(), magic.begin(), magic.end());
    return out;
  }

 private:
  EVP_PKEY* key_;
};

}  // namespace modtest
