#include "platform/http/internal/Curl.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <mutex>

#include "platform/http/Settings.h"

namespace http::internal {
namespace {

// Adds the extra CA certificates to the connection's own trust store, besides the system's.
CURLcode AddExtraCa(CURL*, void* sslContext, void* user) {
  const auto* tls = static_cast<const TlsConfig*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  BIO* bio = BIO_new_mem_buf(tls->caPem.data(), static_cast<int>(tls->caPem.size()));
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
  }
  BIO_free(bio);
  return CURLE_OK;
}

}  // namespace

void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void Configure(CURL* easy, const std::shared_ptr<const TlsConfig>& tls) {
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A server may redirect to another web address, never to a local file.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "wrenhold");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(Settings::connectTimeout() * 1000));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(Settings::stallTimeout()));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (tls && !tls->caPem.empty()) {
    // A cached trust store is shared between connections: build a fresh one for this one so
    // the extra certificates stay with the transfers that asked for them.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCa);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, const_cast<TlsConfig*>(tls.get()));
  }
}

std::string TransferError(const std::string& method, const std::string& url, CURLcode code,
                          const char* errorBuffer) {
  std::string why = errorBuffer && errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
  return method + " " + url + ": " + why;
}

std::string StatusError(const std::string& method, const std::string& url, long status) {
  return method + " " + url + ": HTTP status " + std::to_string(status);
}

}  // namespace http::internal
