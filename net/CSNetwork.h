#pragma once

// The protocol-message event of the network layer. Code that sends or receives a game-server
// protocol message raises CSNetwork::LogMessage with the direction, the message id and the
// message; the debug window's message-log page listens to it.
//
// Main thread only: handlers (the page's static lists among them) are unguarded, so a raise
// from another thread is refused with an assert line in the engine log and reaches no handler.

#include <cstdint>
#include <functional>

#include "platform/engine/Event.h"

namespace google::protobuf {
class Message;
}

namespace Message::Agreement {

enum class LogType : std::int32_t { SEND = 0, RECEIVED = 1 };

}  // namespace Message::Agreement

namespace net {

class CSNetwork {
 public:
  // The message may be null (a message without a body).
  using LogCallback = std::function<void(Message::Agreement::LogType, std::int32_t id,
                                         const google::protobuf::Message* message)>;

  class LogMessageEvent {
   public:
    // Returns the token that Remove takes.
    int Add(LogCallback handler) { return event_.Add(std::move(handler)); }
    void Remove(int token) { event_.Remove(token); }
    bool empty() const { return event_.empty(); }
    // Calls every handler; refused (assert in the log) off the main thread.
    void Invoke(Message::Agreement::LogType type, std::int32_t id,
                const google::protobuf::Message* message) const;

   private:
    engine::Event<Message::Agreement::LogType, std::int32_t, const google::protobuf::Message*>
        event_;
  };

  // Defined once in the shell, so loaded code modules share it.
  static LogMessageEvent LogMessage;
};

}  // namespace net
