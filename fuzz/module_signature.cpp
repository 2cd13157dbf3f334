// The signature envelope of a code module: the base64 signature from a package manifest, the
// base64 public key from the player's settings and the module's bytes.
// Input: key text, a line break, signature text, a line break, the signed bytes.
#include <openssl/evp.h>

#include <cctype>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/engine/EngineLog.h"
#include "platform/modules/ModuleLoader.h"
#include "platform/packages/Crypto.h"

namespace {

std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// base64 is canonical: the bytes it gives are written back as the same text.
bool Decode(std::string_view text, std::vector<std::uint8_t>& bytes) {
  if (!packages::Base64Decode(text, bytes)) return false;
  fuzz::Require(packages::Base64Encode(bytes) == text, "accepted base64 is canonical");
  return true;
}

// A real key pair, for signatures that must verify.
struct Signer {
  EVP_PKEY* key = nullptr;
  std::string publicKey;
  Signer() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &key);
    EVP_PKEY_CTX_free(ctx);
    std::uint8_t raw[32];
    std::size_t n = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &n);
    publicKey = packages::Base64Encode({raw, n});
  }
  std::vector<std::uint8_t> Sign(std::span<const std::uint8_t> data) const {
    std::vector<std::uint8_t> sig(64);
    std::size_t n = sig.size();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(ctx, sig.data(), &n, data.data(), data.size());
    EVP_MD_CTX_free(ctx);
    return sig;
  }
};

std::string_view Line(std::string_view& rest) {
  std::size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  static const Signer signer;
  static const bool quiet = (engine::EngineLog::SetConsole(false), true);  // refused keys log
  (void)quiet;
  std::string_view rest = fuzz::Text(input, size);
  const std::string_view keyText = Line(rest), signatureText = Line(rest), data = rest;

  std::vector<std::uint8_t> key, signature;
  const bool keyIs32 = Decode(keyText, key) && key.size() == 32;
  const bool signatureIs64 = Decode(signatureText, signature) && signature.size() == 64;

  // The key as the player's settings give it: only the base64 of 32 bytes, around blanks.
  std::string_view trimmed = keyText;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
    trimmed.remove_suffix(1);
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front())))
    trimmed.remove_prefix(1);
  std::vector<std::uint8_t> trimmedKey;
  const bool set = modules::ModuleLoader::SetPublicKey(keyText);
  fuzz::Require(set == (Decode(trimmed, trimmedKey) && trimmedKey.size() == 32),
                "an accepted key is 32 bytes from canonical base64");
  fuzz::Require(set == modules::ModuleLoader::hasPublicKey(), "a refused key is no key");
  modules::ModuleLoader::ClearPublicKey();

  if (packages::VerifySignature(Bytes(data), signatureText, keyText))
    fuzz::Require(keyIs32 && signatureIs64, "a signature verifies only in its envelope");

  // The real signer's signature of these bytes verifies, and no other text does.
  const std::string real = packages::Base64Encode(signer.Sign(Bytes(data)));
  fuzz::Require(packages::VerifySignature(Bytes(data), real, signer.publicKey),
                "the signed bytes verify");
  if (packages::VerifySignature(Bytes(data), signatureText, signer.publicKey))
    fuzz::Require(signatureText == real, "only the signature of the bytes verifies");
  std::string changed = std::string(data) + "x";
  fuzz::Require(!packages::VerifySignature(Bytes(changed), real, signer.publicKey),
                "changed bytes do not verify");
  return 0;
}
