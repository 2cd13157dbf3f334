#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace pack {

// An Ed25519 key pair: the private key as PKCS#8 PEM, the public key as the base64 of its 32
// raw bytes (the form the player's settings hold).
struct KeyPair {
  std::string privateKeyPem;
  std::string publicKey;
};

bool GenerateKeyPair(KeyPair& out, std::string& error);
// Writes a new pair; refuses to replace an existing file (a real key is never overwritten).
// The private key file is readable by its owner only.
bool WriteKeyPair(const std::string& privatePath, const std::string& publicPath,
                  std::string& error);

// Signs code-module bytes with a private key read from a PEM file.
class Signer {
 public:
  static std::unique_ptr<Signer> FromPem(const std::string& pem, const std::string& origin,
                                         std::string& error);
  static std::unique_ptr<Signer> FromFile(const std::string& path, std::string& error);
  ~Signer();
  Signer(const Signer&) = delete;
  Signer& operator=(const Signer&) = delete;

  // The base64 signature of `data`.
  std::string Sign(std::span<const std::uint8_t> data) const;
  const std::string& publicKey() const { return publicKey_; }

 private:
  struct Key;
  explicit Signer(std::unique_ptr<Key> key);
  std::unique_ptr<Key> key_;
  std::string publicKey_;
};

}  // namespace pack
