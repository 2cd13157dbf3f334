#pragma once

// MD5 of packages and the Ed25519 signatures of code modules (OpenSSL EVP).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace packages {

// Incremental MD5, e.g. of a download while it is written.
class Md5Hasher {
 public:
  Md5Hasher();
  ~Md5Hasher();
  Md5Hasher(Md5Hasher&&) noexcept;
  Md5Hasher& operator=(Md5Hasher&&) noexcept;

  void Update(const void* data, std::size_t size);
  // 32 lower-case hex digits; the hasher starts over afterwards.
  std::string HexDigest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string Md5Hex(std::span<const std::uint8_t> bytes);
std::string Md5Hex(std::string_view bytes);
// False with the error (naming the path) when the file cannot be read.
bool Md5OfFile(const std::string& path, std::string& md5, std::string& error);

std::string Base64Encode(std::span<const std::uint8_t> bytes);
// False for text that is not canonical padded standard base64: the standard alphabet only, whole
// groups of four, "=" only as the last group's padding, and no bits set that the padding drops.
bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& bytes);

// True only when `signatureBase64` is an Ed25519 signature of `data` by the key whose 32 raw
// bytes `publicKeyBase64` holds. Any malformed input is simply not a valid signature.
bool VerifySignature(std::span<const std::uint8_t> data, std::string_view signatureBase64,
                     std::string_view publicKeyBase64);

}  // namespace packages
