#pragma once

namespace demogame {

// The demo's protocol traffic, raised on CSNetwork::LogMessage so that the debug window's
// message log has real messages: a heartbeat every few seconds and a sale of items now and
// then, each sent and answered, while the scene lives.
void StartDemoNetwork();

}  // namespace demogame
