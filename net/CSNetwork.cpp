/*
 * Holds the shared LogMessage event and passes a raise on to its handlers only on the main thread.
 */
#include "net/CSNetwork.h"

#include <string>

#include "platform/engine/EngineLog.h"

namespace net {

CSNetwork::LogMessageEvent CSNetwork::LogMessage;

void CSNetwork::LogMessageEvent::Invoke(Message::Agreement::LogType type, std::int32_t id,
                                        const google::protobuf::Message* message) const {
  if (!engine::EngineLog::OnMainThread()) {
    // The line gives just the message id; the return below keeps the handlers from running.
    engine::EngineLog::Assert(false, "CSNetwork.LogMessage raised off the main thread: message " +
                                         std::to_string(id) + " not logged");
    return;
  }
  event_.Invoke(type, id, message);
}

}  // namespace net
