/*
 * Runs an HTTPS and an HTTP server over the same www folder and enters their addresses in the
 * shared player settings. Start makes the certificates before the HTTPS server that needs them,
 * and changes the settings after both servers run, so a failed Start leaves the settings as they
 * were. The servers run until Stop, which the destructor calls too.
 */
#include "DemoServer.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/PlayerSettings.h"
#include "platform/engine/EngineLog.h"
#include "tools/serve/Certificates.h"
#include "tools/serve/Server.h"

namespace player {
namespace fs = std::filesystem;

namespace {
bool ReadText(const fs::path& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string();
    return false;
  }
  std::stringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the pattern is not
  // replaced again. The pattern must not be empty, or the loop would not end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}
}  // namespace

DemoServer::DemoServer() = default;
DemoServer::~DemoServer() {
  Stop();
}

bool DemoServer::Start(const std::string& content, const std::string& workDir, std::string& error) {
  fs::path root = fs::path(content) / "www";
  if (!fs::exists(root / "Android" / "res" / "Version.json")) {
    error = "no packed demo content under " + root.string() + " (build the demo_content target)";
    return false;
  }
  serve::TestCertificates certs;
  if (!serve::MakeTestCertificates(certs, error)) return false;
  fs::create_directories(workDir);
  fs::path caFile = fs::path(workDir) / "demo-ca.pem";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // settings name it.
  std::ofstream(caFile, std::ios::binary | std::ios::trunc) << certs.caCertificatePem;

  serve::ServerOptions secure;
  secure.root = root;
  secure.https = true;
  secure.certificatePem = certs.certificatePem;
  secure.privateKeyPem = certs.privateKeyPem;
  https_ = std::make_unique<serve::Server>(secure);
  if (!https_->Start(error)) return false;

  serve::ServerOptions plain;
  plain.root = root;
  http_ = std::make_unique<serve::Server>(plain);
  if (!http_->Start(error)) return false;

  // The configuration names the resource base; it is this server's address.
  std::string config;
  if (!ReadText(fs::path(content) / "clientpzdata.json", config, error)) return false;
  Replace(config, "@RES_URL@", http_->baseUrl());
  http_->SetContent("/vnbtapi", config);
  http_->SetContent("/PXRWVersion.txt", config);  // the local-network configuration (entry id 0)
  // The big picture of the update comes slowly enough to watch the progress bar move.
  serve::Fault slow;
  // At this rate a file of 2,000,000 bytes takes about two seconds.
  slow.bytesPerSecond = 1000000;
  http_->SetFault("/Android/res/Texture/game_banner.zip", slow);

  auto& s = core::PlayerSettings::Get();
  s.entryListHost = https_->baseUrl();
  s.configHost = http_->baseUrl();
  s.localNetworkHost = http_->baseUrl();
  s.resourceHost = http_->baseUrl();
  s.extraCaFile = caFile.string();
  engine::EngineLog::Info("demo servers: entry list " + https_->baseUrl() + ", configuration and " +
                          "resources " + http_->baseUrl());
  return true;
}

void DemoServer::Stop() {
  // main calls Stop and the destructor calls it again; the cleared pointers make the second call
  // do nothing.
  if (https_) https_->Stop();
  if (http_) http_->Stop();
  https_.reset();
  http_.reset();
}

}  // namespace player
