// wrenhold-serve: serves a folder on 127.0.0.1 until interrupted.
//   wrenhold-serve ROOT [--port N] [--https CA_OUT.pem]
// With --https a test CA is made at start and its certificate written to CA_OUT.pem, for the
// client's extra CA setting. Connections are kept open between requests, as a CDN keeps them.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/serve/Certificates.h"
#include "tools/serve/Server.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: wrenhold-serve ROOT [--port N] [--https CA_OUT.pem]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  serve::ServerOptions options;
  options.root = argv[1];
  options.keepAlive = true;
  std::string caOut;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      options.port = std::atoi(argv[++i]);
    } else if (arg == "--https" && i + 1 < argc) {
      options.https = true;
      caOut = argv[++i];
    } else {
      return Usage();
    }
  }
  std::string error;
  if (options.https) {
    serve::TestCertificates certs;
    if (!serve::MakeTestCertificates(certs, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::ofstream(caOut, std::ios::binary) << certs.caCertificatePem;
    options.certificatePem = certs.certificatePem;
    options.privateKeyPem = certs.privateKeyPem;
  }

  // Block the stop signals before the server's threads start, then wait for one here.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  serve::Server server(options);
  if (!server.Start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", server.baseUrl().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  server.Stop();
  return 0;
}
