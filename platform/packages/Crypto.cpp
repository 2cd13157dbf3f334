/*
 * Wraps OpenSSL's EVP calls for MD5 digests, base64 and Ed25519 verification. The MD5 helpers for
 * memory and files all feed an Md5Hasher, while VerifySignature passes both of its texts through
 * Base64Decode before OpenSSL sees them. Unreadable files and malformed texts are reported by a
 * false result.
 */
#include "platform/packages/Crypto.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace packages {

struct Md5Hasher::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  State() { EVP_DigestInit_ex(ctx, EVP_md5(), nullptr); }
  ~State() { EVP_MD_CTX_free(ctx); }
};

Md5Hasher::Md5Hasher() : state_(std::make_unique<State>()) {}
// Defaulted here because unique_ptr needs the complete State to delete it. A moved-from hasher has
// no State and must not be used until it is assigned again.
Md5Hasher::~Md5Hasher() = default;
Md5Hasher::Md5Hasher(Md5Hasher&&) noexcept = default;
Md5Hasher& Md5Hasher::operator=(Md5Hasher&&) noexcept = default;

void Md5Hasher::Update(const void* data, std::size_t size) {
  EVP_DigestUpdate(state_->ctx, data, size);
}

std::string Md5Hasher::HexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(state_->ctx, digest, &size);
  // A finalised context takes no more data until it is initialised again.
  EVP_DigestInit_ex(state_->ctx, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: the byte 0x3a becomes "3", then "a".
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

std::string Md5Hex(std::span<const std::uint8_t> bytes) {
  Md5Hasher h;
  h.Update(bytes.data(), bytes.size());
  return h.HexDigest();
}

std::string Md5Hex(std::string_view bytes) {
  Md5Hasher h;
  h.Update(bytes.data(), bytes.size());
  return h.HexDigest();
}

bool Md5OfFile(const std::string& path, std::string& md5, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  Md5Hasher h;
  std::vector<char> buffer(1 << 16);
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) h.Update(buffer.data(), n);
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
  // and it must be asked before fclose.
  bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) {
    error = path + ": read error";
    return false;
  }
  md5 = h.HexDigest();
  return true;
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  // Four characters for each started group of three bytes: 4 bytes give 4 * ((4 + 2) / 3) = 8. The
  // NUL that EVP_EncodeBlock adds lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                          static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& bytes) {
  if (text.size() % 4 != 0) return false;
  bytes.assign(text.size() / 4 * 3, 0);
  int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return false;
  // EVP_DecodeBlock counts padding as zero bytes.
  std::size_t size = static_cast<std::size_t>(n);
  // "QQ==" decodes to n = 3; its two padding signs bring the size down to 1, the single byte "A".
  if (!text.empty() && text.back() == '=') --size;
  if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
  bytes.resize(size);
  return true;
}

bool VerifySignature(std::span<const std::uint8_t> data, std::string_view signatureBase64,
                     std::string_view publicKeyBase64) {
  std::vector<std::uint8_t> signature, key;
  // An Ed25519 signature has exactly 64 bytes and a raw public key 32, so other lengths are
  // refused before OpenSSL is called.
  if (!Base64Decode(signatureBase64, signature) || signature.size() != 64) return false;
  if (!Base64Decode(publicKeyBase64, key) || key.size() != 32) return false;
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
  if (!pkey) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 takes the whole message without a separate digest, hence the null digest type and the
  // one-shot verify. Errors may be negative, which would count as true, so both results are
  // compared with 1.
  bool ok =
      ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
      EVP_DigestVerify(ctx, signature.data(), signature.size(), data.data(), data.size()) == 1;
  // Both free functions accept null, so this one path also serves a failed context allocation.
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  return ok;
}

}  // namespace packages
