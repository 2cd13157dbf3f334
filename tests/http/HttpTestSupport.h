#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "packages/FileFixture.h"
#include "platform/http/Settings.h"
#include "platform/http/WebRequest.h"
#include "support/RunUntil.h"
#include "support/TempDir.h"
#include "tools/serve/Server.h"

namespace httptest {

using filefixture::ReadAll;
using filefixture::WriteAll;

// Polls as the frame loop would until the request is done; false after the wait's deadline.
inline bool PollUntilDone(const http::WebRequest& request,
                          std::chrono::milliseconds deadline = testing_support::kWaitDeadline) {
  return testing_support::WaitUntil(
      [&] {
        http::Poll();
        return request.IsDone();
      },
      deadline);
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
