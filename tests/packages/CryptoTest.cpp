/*
 * Checks the digest, base64 and signature routines against fixed values and against the pack
 * tool's own signer. Known pairs pin down MD5 and base64, including input fed in pieces, read from
 * a file or malformed. For signatures, freshly generated keys sign a short byte string through
 * pack::Signer and VerifySignature judges the result, so both sides must agree on the text form of
 * keys and signatures. The last test follows a key pair through its files on disk.
 */
#include <gtest/gtest.h>

#include "packages/FileFixture.h"
#include "platform/packages/Crypto.h"
#include "support/TempDir.h"
#include "tools/pack/Signing.h"

namespace packagestest {
namespace {

using namespace filefixture;

using namespace packages;

// Views the string's memory without copying it, so the string must outlive the span. Passing the
// size keeps zero bytes inside the data.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Md5, KnownDigestsWholeInPiecesAndFromAFile) {
  struct Case {
    std::string data, md5;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    EXPECT_EQ(Md5Hex(c.data), c.md5) << c.data;
    Md5Hasher pieces;
    // One byte per call is the smallest split; the digest must not depend on how the data is
    // divided.
    for (char ch : c.data) pieces.Update(&ch, 1);
    EXPECT_EQ(pieces.HexDigest(), c.md5) << "byte by byte: " << c.data;
    WriteAll(dir / "f", c.data);
    std::string md5, error;
    ASSERT_TRUE(Md5OfFile((dir / "f").string(), md5, error)) << error;
    EXPECT_EQ(md5, c.md5);
  }
  std::string md5, error;
  EXPECT_FALSE(Md5OfFile((dir / "missing").string(), md5, error));
  EXPECT_NE(error.find((dir / "missing").string()), std::string::npos) << error;
}

TEST(Base64, KnownTextsBothWays) {
  // The rows cover each padding length. The last one gives its size because a plain literal would
  // end at the zero byte: 00 FF splits into the six-bit values 0, 15 and 60, which are A, P and 8,
  // plus one "=".
  struct Case {
    std::string raw, text;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff", 2), "AP8="}};
  for (const Case& c : cases) {
    EXPECT_EQ(Base64Encode(Bytes(c.raw)), c.text);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(Base64Decode(c.text, back)) << c.text;
    EXPECT_EQ(Text(back), c.raw) << c.text;
  }
  std::vector<std::uint8_t> unused;
  EXPECT_FALSE(Base64Decode("Zm9", unused)) << "unpadded";
  EXPECT_FALSE(Base64Decode("Zm9*", unused)) << "not base64";
}

TEST(Signature, OnlyTheSignedBytesWithTheRightKeyVerify) {
  // The second pair supplies a well-formed public key that did not make the signature.
  pack::KeyPair pair, other;
  std::string error;
  ASSERT_TRUE(pack::GenerateKeyPair(pair, error)) << error;
  ASSERT_TRUE(pack::GenerateKeyPair(other, error)) << error;
  auto signer = pack::Signer::FromPem(pair.privateKeyPem, "key", error);
  ASSERT_TRUE(signer) << error;
  EXPECT_EQ(signer->publicKey(), pair.publicKey);

  // The literal is split because E is a hex digit: written together, the \x7f escape would take it
  // in as well.
  std::string module =
      "\x7f"
      "ELF module bytes";
  std::string signature = signer->Sign(Bytes(module));
  std::string tampered = module;
  tampered.back() ^= 1;
  std::string badSignature = signature;
  // Swaps the first character for another base64 letter, so the text still decodes to the same
  // length and the rejection has to come from the signature check itself.
  badSignature[0] = badSignature[0] == 'A' ? 'B' : 'A';

  // The first row is the valid one, and the others spoil one input each. The short key is valid
  // base64 but decodes to just three bytes, so the length has to be checked too.
  struct Case {
    const char* what;
    std::string data, signature, key;
    bool valid;
  } cases[] = {
      {"signed bytes", module, signature, pair.publicKey, true},
      {"changed bytes", tampered, signature, pair.publicKey, false},
      {"other key", module, signature, other.publicKey, false},
      {"changed signature", module, badSignature, pair.publicKey, false},
      {"no signature", module, "", pair.publicKey, false},
      {"signature not base64", module, "***", pair.publicKey, false},
      {"key too short", module, signature, "AAAA", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VerifySignature(Bytes(c.data), c.signature, c.key), c.valid) << c.what;
}

TEST(Signature, KeyFilesAreNewAndThePrivateOneIsPrivate) {
  testing_support::TempDir dir;
  std::string priv = (dir / "dev.pem").string(), pub = (dir / "dev.pub").string(), error;
  ASSERT_TRUE(pack::WriteKeyPair(priv, pub, error)) << error;
  auto perms = std::filesystem::status(priv).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::group_read, std::filesystem::perms::none);
  EXPECT_EQ(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);

  auto signer = pack::Signer::FromFile(priv, error);
  ASSERT_TRUE(signer) << error;
  std::string pubText = ReadAll(pub);
  // The public file holds the same text as the signer's key plus one newline.
  EXPECT_EQ(pubText, signer->publicKey() + "\n");

  std::string before = ReadAll(priv);
  // The public path is a new one, so the refusal can come just from the private file that already
  // exists. The error must name that file.
  EXPECT_FALSE(pack::WriteKeyPair(priv, (dir / "other.pub").string(), error));
  EXPECT_NE(error.find(priv), std::string::npos) << error;
  EXPECT_EQ(ReadAll(priv), before) << "an existing key is never replaced";

  WriteAll(dir / "not-a-key.pem", "hello");
  EXPECT_FALSE(pack::Signer::FromFile((dir / "not-a-key.pem").string(), error));
  EXPECT_NE(error.find("not-a-key.pem"), std::string::npos) << error;
}

}  // namespace
}  // namespace packagestest
