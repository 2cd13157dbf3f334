#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "packages/FileFixture.h"
#include "platform/http/Settings.h"
#include "platform/http/WebRequest.h"
#include "support/TempDir.h"
#include "tools/serve/Server.h"

namespace httptest {

using filefixture::ReadAll;
using filefixture::WriteAll;

// Polls as the frame loop would until the request is done; false after `seconds`.
inline bool PollUntilDone(const http::WebRequest& request, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!request.IsDone() && std::chrono::steady_clock::now() < end) {
    http::Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return request.IsDone();
}

// A loopback server over a fresh folder.
class ServedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
  }
  void TearDown() override { http::Settings::ClearExtraCaFile(); }

  testing_support::TempDir root;
  serve::Server server{serve::ServerOptions{root.path()}};
};

}  // namespace httptest
