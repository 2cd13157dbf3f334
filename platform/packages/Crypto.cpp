/*
 * Hashes with MD5, converts base64 and checks Ed25519 signatures, using OpenSSL's EVP calls for
 * all but the base64 decoder, which is written out here. Both Md5Hex forms and Md5OfFile feed an
 * Md5Hasher and read its digest once at the end. VerifySignature passes both of its texts through
 * Base64Decode before OpenSSL sees them, so the decoder's strictness applies to keys and
 * signatures too.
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
// Defaulted here because unique_ptr needs the complete State to delete it. A moved-from hasher
// holds no State, so it may only be destroyed or assigned to.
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
  // Finalising ends the digest, so the context must be initialised again before the next Update.
  EVP_DigestInit_ex(state_->ctx, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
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
  // fread gives 0 both at the end and on an error; only ferror tells them apart, and it must be
  // asked before fclose.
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
  // Each started group of 3 bytes takes 4 characters: 5 bytes give 4 * (7 / 3) = 8.
  // EVP_EncodeBlock also writes a NUL after them, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                          static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& bytes) {
  // Strict: the standard alphabet, whole groups of four, "=" only as the padding of the last
  // group and the bits that padding leaves over zero. Exactly one text gives each byte string.
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return false;
  std::size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t digits = last ? 4 - pad : 4;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Padding positions count as zero; an "=" anywhere else gets -1 from value and fails the
      // text.
      int v = k < digits ? value(text[i + k]) : 0;
      if (v < 0) return false;
      group = group << 6 | static_cast<std::uint32_t>(v);
    }
    // "TQ==" makes the group 0x4D0000 and gives the byte 0x4D; "TR==" makes 0x4D1000, whose extra
    // bit no byte would carry, and is refused.
    const std::size_t n = digits - 1;                              // 4 digits: 3 bytes, 3: 2, 2: 1
    if ((group & ((1u << (8 * (3 - n))) - 1)) != 0) return false;  // bits left over by padding
    for (std::size_t k = 0; k < n; ++k)
      out.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * k)));
  }
  bytes = std::move(out);
  return true;
}

bool VerifySignature(std::span<const std::uint8_t> data, std::string_view signatureBase64,
                     std::string_view publicKeyBase64) {
  std::vector<std::uint8_t> signature, key;
  if (!Base64Decode(signatureBase64, signature) || signature.size() != 64) return false;
  if (!Base64Decode(publicKeyBase64, key) || key.size() != 32) return false;
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
  if (!pkey) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 takes no separate digest, hence the null one, and needs the data in a single call.
  // EVP_DigestVerify may return 0 or a negative number on failure, so only 1 counts.
  bool ok =
      ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
      EVP_DigestVerify(ctx, signature.data(), signature.size(), data.data(), data.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  return ok;
}

}  // namespace packages
