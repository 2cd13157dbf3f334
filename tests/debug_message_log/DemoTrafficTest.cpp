#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "MessageLogFixture.h"
#include "debug/pages/DebugAgreementPanel.h"
#include "platform/engine/FrameLoop.h"
#include "platform/modules/ModuleAbi.h"

namespace {

using Message::Agreement::DebugAgreementPanel;

class DemoTraffic : public messagelogtest::MessageLogTest {
 protected:
  messagelogtest::PageOnTempFolder state_;
};

// The module's "InIt", found in its type table as the shell's loader finds it.
WrenholdFunction FindInIt(void* module) {
  auto table =
      reinterpret_cast<const WrenholdModuleTypes* (*)()>(dlsym(module, "wrenhold_module_types"));
  if (!table) return nullptr;
  const WrenholdModuleTypes* types = table();
  for (std::size_t t = 0; t < types->typeCount; ++t)
    for (std::size_t f = 0; f < types->types[t].functionCount; ++f)
      if (std::string_view(types->types[t].functions[f].name) == "InIt")
        return types->types[t].functions[f].function;
  return nullptr;
}

bool HasCaption(const DebugAgreementPanel::NodeList& list, const std::string& part) {
  for (const auto& node : list)
    if (node->message.find(part) != std::string::npos) return true;
  return false;
}

// The game module is loaded anew on every restart of the shell: its messages must survive a
// second load in one process.
TEST_F(DemoTraffic, TheDemoGameFeedsBothListsOnEveryLoad) {
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    state_.page->Clear();
    void* module = dlopen(DEMO_GAME_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    WrenholdFunction init = FindInIt(module);
    ASSERT_NE(init, nullptr);
    init();
    engine::FrameLoop::RunFrames(2);

    const auto& normal = DebugAgreementPanel::nodesNormal();
    const auto& frequent = DebugAgreementPanel::nodesFrequently();
    EXPECT_TRUE(HasCaption(normal, "Client  :     id: 103101      msg: SellItemsReq"));
    EXPECT_TRUE(HasCaption(normal, "Server :     id: 103102      msg: SellItemsRsp"));
    EXPECT_TRUE(HasCaption(frequent, "Client  :     id: 100101      msg: HeartBeatReq"));
    EXPECT_TRUE(HasCaption(frequent, "Server :     id: 100102      msg: HeartBeatRsp"));
    ASSERT_FALSE(normal.empty());
    // The answer is read from the bytes that were sent: the items come back with their enum.
    EXPECT_NE(normal.back()->content.find("quality:EPIC"), std::string::npos)
        << normal.back()->content;

    engine::FrameLoop::ResetWorld();  // the module's components go before the module
    dlclose(module);
  }
}

}  // namespace
