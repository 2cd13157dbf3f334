#pragma once

#include <memory>
#include <string>

namespace serve {
class Server;
}

namespace player {

// The embedded demo servers over the packed demo content: HTTPS (a CA made at start-up) for
// the server-entry list, HTTP for the client configuration and the resources. Points the
// player's settings at them.
class DemoServer {
 public:
  DemoServer();
  ~DemoServer();
  // `content`: the packed demo content folder; `workDir`: where the test CA is written.
  bool Start(const std::string& content, const std::string& workDir, std::string& error);
  void Stop();

 private:
  std::unique_ptr<serve::Server> https_;
  std::unique_ptr<serve::Server> http_;
};

}  // namespace player
