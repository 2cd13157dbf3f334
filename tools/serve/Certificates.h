#pragma once

#include <string>
#include <vector>

namespace serve {

// A certificate authority made at run time and a server certificate it signed, all PEM, so
// that tests and the demo speak verified HTTPS without keys in the tree.
struct TestCertificates {
  std::string caCertificatePem;
  std::string certificatePem;
  std::string privateKeyPem;  // of the server certificate
};

// The server certificate names `hosts` (IP addresses and DNS names); the CA's key is dropped.
bool MakeTestCertificates(TestCertificates& out, std::string& error,
                          const std::vector<std::string>& hosts = {"127.0.0.1", "localhost"});

}  // namespace serve
