/*
 * Keeps the process-wide network settings in one mutex-guarded object that setters write and
 * getters copy from. The extra CA certificates are held as an immutable snapshot behind a shared
 * pointer, which a change replaces as a whole. CurrentTls hands that snapshot to a starting
 * transfer, which can go on using it after a later change.
 */
#include "platform/http/Settings.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/http/internal/Curl.h"

namespace http {
namespace {

struct State {
  std::mutex mutex;
  std::string caFile;
  std::shared_ptr<const internal::TlsConfig> tls = std::make_shared<internal::TlsConfig>();
  int connectionLimit = Settings::kDefaultConnectionLimit;
  double connectSeconds = Settings::kDefaultConnectSeconds;
  double stallSeconds = Settings::kDefaultStallSeconds;
  long lowSpeedBytes = Settings::kDefaultLowSpeedBytesPerSecond;
  long lowSpeedSeconds = Settings::kDefaultLowSpeedSeconds;
};

State& state() {
  // Built on first use, so it is ready even for callers that run during static initialisation.
  static State s;
  return s;
}

// Parses certificates one after another until OpenSSL finds no further one; each is freed at once,
// as only the number matters.
int CountCertificates(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  int count = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    X509_free(cert);
    ++count;
  }
  BIO_free(bio);
  return count;
}

}  // namespace

// File reading and checking happen before the lock is taken, so a slow disk holds up no other
// thread and a failure leaves the old setting in place.
std::string Settings::SetExtraCaFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": cannot read the CA file";
  std::stringstream text;
  text << in.rdbuf();
  auto tls = std::make_shared<internal::TlsConfig>();
  tls->caPem = text.str();
  if (CountCertificates(tls->caPem) == 0) return path + ": no PEM certificate in the CA file";
  std::lock_guard lock(state().mutex);
  state().caFile = path;
  state().tls = std::move(tls);
  return {};
}

void Settings::ClearExtraCaFile() {
  std::lock_guard lock(state().mutex);
  state().caFile.clear();
  // An empty configuration, not a null pointer: Configure adds no certificates when caPem is
  // empty.
  state().tls = std::make_shared<internal::TlsConfig>();
}

std::string Settings::extraCaFile() {
  std::lock_guard lock(state().mutex);
  return state().caFile;
}

void Settings::SetConnectionLimit(int limit) {
  std::lock_guard lock(state().mutex);
  // libcurl reads 0 as no limit, so 0 and negative values become 1.
  state().connectionLimit = limit < 1 ? 1 : limit;
}

int Settings::connectionLimit() {
  std::lock_guard lock(state().mutex);
  return state().connectionLimit;
}

void Settings::SetTimeouts(double connectSeconds, double stallSeconds) {
  std::lock_guard lock(state().mutex);
  state().connectSeconds = connectSeconds;
  state().stallSeconds = stallSeconds;
}

double Settings::connectTimeout() {
  std::lock_guard lock(state().mutex);
  return state().connectSeconds;
}

double Settings::stallTimeout() {
  std::lock_guard lock(state().mutex);
  return state().stallSeconds;
}

void Settings::SetLowSpeedLimit(long bytesPerSecond, long seconds) {
  std::lock_guard lock(state().mutex);
  // A 0 in either value would switch libcurl's low-speed check off.
  state().lowSpeedBytes = bytesPerSecond < 1 ? 1 : bytesPerSecond;
  state().lowSpeedSeconds = seconds < 1 ? 1 : seconds;
}

long Settings::lowSpeedBytesPerSecond() {
  std::lock_guard lock(state().mutex);
  return state().lowSpeedBytes;
}

long Settings::lowSpeedSeconds() {
  std::lock_guard lock(state().mutex);
  return state().lowSpeedSeconds;
}

namespace internal {

std::shared_ptr<const TlsConfig> CurrentTls() {
  std::lock_guard lock(state().mutex);
  return state().tls;
}

}  // namespace internal
}  // namespace http
