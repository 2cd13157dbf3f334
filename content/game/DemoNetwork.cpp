/*
 * Raises protocol messages for the log without any server. A component on its own scene object
 * sends a heartbeat and an item sale when it starts and again on two timers. Each message is
 * created by name from descriptors built into the module, filled through protobuf reflection, and
 * passed to Exchange, which raises it and then an answer made from its bytes. The descriptors are
 * loaded at the first send; if that fails, the later sends do nothing.
 */
#include "DemoNetwork.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include "net/CSNetwork.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

// The bytes must be a serialized FileDescriptorSet, since Load parses them as one.
extern const unsigned char kDemoMessagesDescriptor[];
extern const std::size_t kDemoMessagesDescriptor_size;

namespace demogame {
namespace {

using LogType = ::Message::Agreement::LogType;
using google::protobuf::Message;

// Each answer's id is its request's plus one. The ids go only to the log event and are not part of
// the encoded messages.
constexpr std::int32_t kHeartBeatReq = 100101;
constexpr std::int32_t kHeartBeatRsp = 100102;
constexpr std::int32_t kSellItemsReq = 103101;
constexpr std::int32_t kSellItemsRsp = 103102;
constexpr float kHeartBeatSeconds = 5.0f;
constexpr float kSaleSeconds = 30.0f;

// The module's own message types (see CMakeLists.txt for why not generated classes).
class Protocol {
 public:
  // The static is initialised once, at the first call. A failed load is kept as null and not tried
  // again, so its error is logged once and callers have to test the result.
  static Protocol* Get() {
    static std::unique_ptr<Protocol> protocol = Load();
    return protocol.get();
  }

  // Gives null for a name the pool does not know. The message relies on the factory and the pool,
  // so it must be destroyed before this Protocol.
  std::unique_ptr<Message> New(const char* type) const {
    const auto* d = pool_.FindMessageTypeByName(std::string("demogame.") + type);
    return d ? std::unique_ptr<Message>(factory_.GetPrototype(d)->New()) : nullptr;
  }

  // Raises the sent message, then the answer: there is no game server here, so the answer is
  // parsed from the very bytes the sent message encodes (the pairs share their layout).
  void Exchange(const Message& sent, std::int32_t sentId, const char* answerType,
                std::int32_t answerId) const {
    // Listeners get plain pointers. The answer is freed when this function returns, so a listener
    // that needs it longer has to copy it. As the sent message is raised first, an unreadable
    // answer leaves it in the log alone.
    net::CSNetwork::LogMessage.Invoke(LogType::SEND, sentId, &sent);
    auto answer = New(answerType);
    if (!answer || !answer->ParseFromString(sent.SerializeAsString())) {
      engine::EngineLog::Warning(std::string("demo network: cannot read the answer ") + answerType);
      return;
    }
    net::CSNetwork::LogMessage.Invoke(LogType::RECEIVED, answerId, answer.get());
  }

 private:
  static std::unique_ptr<Protocol> Load() {
    google::protobuf::FileDescriptorSet set;
    if (!set.ParseFromArray(kDemoMessagesDescriptor,
                            static_cast<int>(kDemoMessagesDescriptor_size))) {
      engine::EngineLog::Error("demo network: the message descriptors do not parse");
      return nullptr;
    }
    auto protocol = std::make_unique<Protocol>();
    // The files are built in the order of the set, and BuildFile needs a file's imports to be in
    // the pool already, so imported files must come first.
    for (const auto& file : set.file())
      if (!protocol->pool_.BuildFile(file)) {
        engine::EngineLog::Error("demo network: cannot build " + file.name());
        return nullptr;
      }
    return protocol;
  }

  // The factory is built from the pool's address, so the pool must be declared first; it is then
  // also destroyed last. The factory is mutable because New is const while GetPrototype is not.
  google::protobuf::DescriptorPool pool_;
  mutable google::protobuf::DynamicMessageFactory factory_{&pool_};
};

// The field must exist in the message, as its descriptor is used without a test. Types other than
// int64 and enum are written as int32, so strings and other kinds must not be set through here.
void SetField(Message& m, const char* name, std::int64_t value) {
  const auto* f = m.GetDescriptor()->FindFieldByName(name);
  const auto* r = m.GetReflection();
  switch (f->cpp_type()) {
    case google::protobuf::FieldDescriptor::CPPTYPE_INT64:
      r->SetInt64(&m, f, value);
      break;
    case google::protobuf::FieldDescriptor::CPPTYPE_ENUM:
      r->SetEnumValue(&m, f, static_cast<int>(value));
      break;
    default:
      r->SetInt32(&m, f, static_cast<std::int32_t>(value));
  }
}

void SendSale(const Protocol& protocol) {
  auto sale = protocol.New("SellItemsReq");
  if (!sale) return;
  const auto* d = sale->GetDescriptor();
  const auto* r = sale->GetReflection();
  // The sale owns the seller, and likewise the items added below, so these pointers are not freed
  // here and end with the sale.
  Message* seller = r->MutableMessage(sale.get(), d->FindFieldByName("seller"));
  SetField(*seller, "role_id", 10086);
  seller->GetReflection()->SetString(seller, seller->GetDescriptor()->FindFieldByName("name"),
                                     "Hero");
  SetField(*seller, "level", 12);
  struct Sold {
    int id, count, quality;
  };
  for (const Sold& s : {Sold{2001, 3, 0}, Sold{2002, 1, 1}, Sold{3005, 1, 2}}) {
    Message* item = r->AddMessage(sale.get(), d->FindFieldByName("items"));
    SetField(*item, "item_id", s.id);
    SetField(*item, "count", s.count);
    SetField(*item, "quality", s.quality);
  }
  // Equals the highest quality in the list above, so the two should change together.
  SetField(*sale, "max_quality", 2);
  protocol.Exchange(*sale, kSellItemsReq, "SellItemsRsp", kSellItemsRsp);
}

// A heartbeat and a sale at once, then each again after its period, so that a message log
// opened later still sees both kinds.
class DemoTraffic : public engine::Component {
 public:
  void OnStart() override {
    Beat();
    Sell();
  }
  void OnUpdate() override {
    const float dt = engine::Time::unscaledDeltaTime();
    // The counter restarts from 0 and drops the overshoot: with frames of 0.3 s the beat comes at
    // 5.1 s, then at 10.2 s. One frame of 12 s raises a single beat, not two.
    if ((sinceBeat_ += dt) >= kHeartBeatSeconds) {
      sinceBeat_ = 0;
      Beat();
    }
    if ((sinceSale_ += dt) >= kSaleSeconds) {
      sinceSale_ = 0;
      Sell();
    }
  }

 private:
  static void Beat() {
    const Protocol* protocol = Protocol::Get();
    auto beat = protocol ? protocol->New("HeartBeatReq") : nullptr;
    if (!beat) return;
    SetField(*beat, "client_time",
             static_cast<std::int64_t>(engine::Time::realtimeSinceStartup() * 1000));
    protocol->Exchange(*beat, kHeartBeatReq, "HeartBeatRsp", kHeartBeatRsp);
  }
  static void Sell() {
    if (const Protocol* protocol = Protocol::Get()) SendSale(*protocol);
  }
  float sinceBeat_ = 0;
  float sinceSale_ = 0;
};

}  // namespace

// The object has no parent, so it is not among the children of "GameScene". Each call adds another
// sender, and a second call would double the traffic.
void StartDemoNetwork() {
  engine::SceneObject::Create("DemoNetwork")->AddComponent<DemoTraffic>();
}

}  // namespace demogame
