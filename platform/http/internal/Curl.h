#pragma once

// Shared set-up of every transfer of this folder.

#include <curl/curl.h>

#include <memory>
#include <string>

namespace http::internal {

struct TlsConfig {
  std::string caPem;  // extra trusted certificates; empty for none
};

// Global libcurl start-up, once per process.
void EnsureCurl();

// Protocols, redirects, time-outs and TLS verification with the extra CA of the settings.
// `tls` must stay alive as long as `easy` runs a transfer.
void Configure(CURL* easy, const std::shared_ptr<const TlsConfig>& tls);
std::shared_ptr<const TlsConfig> CurrentTls();

// "<method> <url>: <why>", from a libcurl result and the handle's error buffer.
std::string TransferError(const std::string& method, const std::string& url, CURLcode code,
                          const char* errorBuffer);
std::string StatusError(const std::string& method, const std::string& url, long status);

}  // namespace http::internal
