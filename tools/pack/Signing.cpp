/*
 * Creates Ed25519 key pairs, writes them to disk, and signs bytes with a private key loaded from
 * PEM. A signer comes only from the two factory functions: the file one reads the text and hands
 * it to the PEM one, which checks the key type before construction. Both halves derive the public
 * key text through the same helper, so a generated pair and a signer loaded from it report the
 * same string.
 */
#include "tools/pack/Signing.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/packages/Crypto.h"

namespace pack {

// Owns the OpenSSL key. EVP_PKEY_free accepts null, so a holder whose PEM failed to parse can be
// destroyed as it is.
struct Signer::Key {
  EVP_PKEY* pkey = nullptr;
  ~Key() { EVP_PKEY_free(pkey); }
};

namespace {

// Returns an empty string when the key has no raw public form of exactly 32 bytes.
std::string RawPublicKey(EVP_PKEY* pkey) {
  std::vector<std::uint8_t> raw(32);
  std::size_t size = raw.size();
  if (EVP_PKEY_get_raw_public_key(pkey, raw.data(), &size) != 1 || size != 32) return {};
  return packages::Base64Encode(raw);
}

// Creates `path` only when it does not exist yet, with `mode`, and writes `text` to it.
bool WriteNewFile(const std::string& path, const std::string& text, mode_t mode,
                  std::string& error) {
  // O_EXCL makes the existence check and the creation one step, so a file that appears in between
  // is not overwritten. The umask can still narrow `mode`.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close stands first in the expression so that the descriptor is released even after a failed
  // write.
  ok = ::close(fd) == 0 && ok;
  if (!ok) error = path + ": write failed";
  return ok;
}

}  // namespace

bool GenerateKeyPair(KeyPair& out, std::string& error) {
  EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  if (!pkey) {
    error = "Ed25519 key generation failed";
    return false;
  }
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, pkey, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  // `data` points into the BIO's own buffer, so the text must be copied before BIO_free.
  out.privateKeyPem.assign(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  out.publicKey = RawPublicKey(pkey);
  EVP_PKEY_free(pkey);
  return true;
}

bool WriteKeyPair(const std::string& privatePath, const std::string& publicPath,
                  std::string& error) {
  KeyPair pair;
  if (!GenerateKeyPair(pair, error)) return false;
  // Checked before the private key is written, so that an existing public file doesn't leave a new
  // private key without its partner.
  if (::access(publicPath.c_str(), F_OK) == 0) {
    error = publicPath + ": exists already";
    return false;
  }
  if (!WriteNewFile(privatePath, pair.privateKeyPem, 0600, error)) return false;
  return WriteNewFile(publicPath, pair.publicKey + "\n", 0644, error);
}

Signer::Signer(std::unique_ptr<Key> key) : key_(std::move(key)) {
  publicKey_ = RawPublicKey(key_->pkey);
}

Signer::~Signer() = default;

std::unique_ptr<Signer> Signer::FromPem(const std::string& pem, const std::string& origin,
                                        std::string& error) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  auto key = std::make_unique<Key>();
  key->pkey = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  // Other key types parse from PEM too, so the type is checked as well as the parse.
  if (!key->pkey || EVP_PKEY_get_id(key->pkey) != EVP_PKEY_ED25519) {
    error = origin + ": not an Ed25519 private key in PEM";
    return nullptr;
  }
  return std::unique_ptr<Signer>(new Signer(std::move(key)));
}

std::unique_ptr<Signer> Signer::FromFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the signing key";
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  return FromPem(text.str(), path, error);
}

std::string Signer::Sign(std::span<const std::uint8_t> data) const {
  std::vector<std::uint8_t> signature(64);
  std::size_t size = signature.size();
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 does its own hashing: the digest argument must be null and the data must go through
  // the one-shot EVP_DigestSign. Any failure yields an empty string, which callers must treat as
  // an error.
  bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_->pkey) == 1 &&
            EVP_DigestSign(ctx, signature.data(), &size, data.data(), data.size()) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) return {};
  signature.resize(size);
  return packages::Base64Encode(signature);
}

}  // namespace pack
