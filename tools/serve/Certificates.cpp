/*
 * Builds a throwaway certificate chain in memory: a self-signed CA, then a server certificate
 * signed with the CA's key. Both go through one certificate builder, which differs only in issuer
 * and extensions. The CA must come first, because the server certificate takes its issuer name and
 * authority key identifier from it. Results reach the caller as PEM only after both certificates
 * exist, so a failure leaves the output untouched.
 */
#include "tools/serve/Certificates.h"

#include <arpa/inet.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <memory>

namespace serve {
namespace {

// One deleter for the OpenSSL types used here, so that early returns release what was already
// made.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;

// Reports the oldest queued error and clears the rest, so a later failure doesn't pick up a stale
// message.
std::string OpenSslError(const char* what) {
  unsigned long code = ERR_get_error();
  char text[256] = "unknown error";
  if (code) ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  return std::string("serve: ") + what + ": " + text;
}

bool IsIpAddress(const std::string& host) {
  // Sixteen bytes hold an IPv6 address, the larger of the two forms.
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context gives the extension code both certificates: "hash" reads the subject's public key,
  // and "keyid" the issuer's subject key identifier. Those must be set before the extension that
  // needs them.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stores a copy, so the original is freed whether or not adding worked.
  X509_EXTENSION_free(ext);
  return ok;
}

// A certificate for `key` named `commonName`, signed by `issuerKey` (itself when no issuer).
Cert MakeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer,
                     EVP_PKEY* issuerKey, const std::vector<std::pair<int, std::string>>& exts) {
  Cert cert(X509_new());
  // The field counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f;  // a positive serial
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Starts an hour in the past, so a client whose clock runs slightly behind still accepts it. The
  // end is seven days from now, 604800 seconds.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  // Without an issuer the certificate is its own. The subject name must already be filled in,
  // since the next line copies it as the issuer name.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  for (const auto& [nid, value] : exts) {
    if (!AddExtension(cert.get(), signer, nid, value)) return nullptr;
  }
  // Signing comes last because the signature covers all the fields above. X509_sign returns the
  // signature's size, so success is any positive value.
  if (X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0) return nullptr;
  return cert;
}

std::string CertificatePem(X509* cert) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string KeyPem(EVP_PKEY* key) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  // The null cipher leaves the key unencrypted, so it can be loaded without a passphrase.
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

bool MakeTestCertificates(TestCertificates& out, std::string& error,
                          const std::vector<std::string>& hosts) {
  if (hosts.empty()) {
    error = "serve: a server certificate needs at least one host name";
    return false;
  }
  Key caKey(EVP_EC_gen("P-256"));
  Key serverKey(EVP_EC_gen("P-256"));
  if (!caKey || !serverKey) {
    error = OpenSslError("key generation failed");
    return false;
  }
  Cert ca = MakeCertificate(caKey.get(), "Wrenhold Test CA", nullptr, caKey.get(),
                            {{NID_basic_constraints, "critical,CA:TRUE"},
                             {NID_key_usage, "critical,keyCertSign,cRLSign"},
                             {NID_subject_key_identifier, "hash"}});
  if (!ca) {
    error = OpenSslError("CA certificate failed");
    return false;
  }
  std::string altNames;
  for (const std::string& host : hosts) {
    if (!altNames.empty()) altNames += ',';
    altNames += (IsIpAddress(host) ? "IP:" : "DNS:") + host;
  }
  // The first host also becomes the common name; all of them are in the alternative names.
  Cert server = MakeCertificate(serverKey.get(), hosts.front(), ca.get(), caKey.get(),
                                {{NID_basic_constraints, "critical,CA:FALSE"},
                                 {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                                 {NID_ext_key_usage, "serverAuth"},
                                 {NID_subject_alt_name, altNames},
                                 {NID_authority_key_identifier, "keyid"}});
  if (!server) {
    error = OpenSslError("server certificate failed");
    return false;
  }
  out.caCertificatePem = CertificatePem(ca.get());
  out.certificatePem = CertificatePem(server.get());
  out.privateKeyPem = KeyPem(serverKey.get());
  return true;
}

}  // namespace serve
