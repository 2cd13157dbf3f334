#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/pack/Signing.h"

namespace modtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A key pair made for one test run, signing as the packer signs code-module assets.
class SigningKey {
 public:
  SigningKey() {
    std::string error;
    if (!pack::GenerateKeyPair(pair_, error)) throw std::runtime_error(error);
    signer_ = pack::Signer::FromPem(pair_.privateKeyPem, "test key", error);
    if (!signer_) throw std::runtime_error(error);
  }
  const std::string& PublicKey() const { return pair_.publicKey; }
  const pack::Signer& signer() const { return *signer_; }
  // The base64 signature that the packer puts beside the asset.
  std::string Sign(const Bytes& code) const { return signer_->Sign(code); }

 private:
  pack::KeyPair pair_;
  std::unique_ptr<pack::Signer> signer_;
};

}  // namespace modtest
