#pragma once

namespace demogame {

// The demo's protocol traffic, raised on CSNetwork::LogMessage so that the debug window's
// message log has real messages: a sale of items sent and answered at once, and a heartbeat
// every few seconds while the game scene lives.
void StartDemoNetwork();

}  // namespace demogame
