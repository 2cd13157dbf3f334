/*
 * Checks who may hold a pooled object or temporary target at each moment, by borrowing, returning
 * and comparing raw pointers. Camera events take their buffers from the same static command-buffer
 * pool the tests borrow from, so a buffer removed from a stage can be seen coming out of the pool
 * again. Render-target handles are checked through the number of commands they record. The pool
 * outlives a single test, so each test gives back what it took.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/gfx/Shader.h"
#include "render/CameraCommandBufferEvent.h"
#include "render/CommandBufferPool.h"
#include "render/ObjectPool.h"
#include "render/RenderTargetHandle.h"

namespace {

using render::CameraCommandBufferEvent;
using render::CommandBufferEventType;
using render::CommandBufferPool;
using render::ObjectPool;
using render::RenderTargetHandle;
using rendertest::LogCapture;

struct Item {
  int uses = 0;
};

TEST(ObjectPool, CreatesOnlyWhenEmptyAndRunsActions) {
  // The first two Get calls create items and the last two reuse the idle one, so got ends at 4
  // while countAll stays at 2. The get action therefore runs for new and reused items alike. Three
  // Release calls give released its 3.
  int got = 0, released = 0;
  ObjectPool<Item> pool([&](Item&) { ++got; }, [&](Item&) { ++released; }, true);
  Item* a = pool.Get();
  Item* b = pool.Get();
  EXPECT_EQ(pool.countAll(), 2);
  pool.Release(a);
  EXPECT_EQ(pool.Get(), a) << "the idle item is handed out again";
  EXPECT_EQ(pool.countAll(), 2);
  pool.Release(b);
  pool.Release(a);
  EXPECT_EQ(pool.Get(), a) << "last released, first handed out";
  EXPECT_EQ(got, 4);
  EXPECT_EQ(released, 3);
}

TEST(ObjectPool, DoubleOrForeignReleaseNeverHandsAnItemToTwoBorrowers) {
  LogCapture log;
  ObjectPool<Item> pool(nullptr, nullptr, true);
  Item* a = pool.Get();
  pool.Release(a);
  pool.Release(a);  // second return of the same item
  // This item lives on the stack. If the pool kept its address, a later Get could hand out a
  // pointer that dangles once the test returns.
  Item foreign;
  pool.Release(&foreign);
  Item* first = pool.Get();
  // With a already lent out as first, this call must create a new item. Had the second Release
  // stored a again, it would come back here.
  Item* second = pool.Get();
  EXPECT_EQ(first, a);
  EXPECT_NE(second, a) << "a double release must not give the item out twice";
  EXPECT_NE(second, &foreign);
  // One error for the repeated release and one for the foreign item.
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 2u) << log.Dump();
}

TEST(CommandBufferPool, NamesBuffersAndHandsThemBackCleared) {
  gfx::CommandBuffer* b = CommandBufferPool::Get("first");
  EXPECT_EQ(b->name(), "first");
  // Records a command so that the count of 0 further down proves the buffer was emptied, not that
  // it was never used.
  b->ClearRenderTarget(true, true, gfx::Color(0.0f));
  CommandBufferPool::Release(b);
  gfx::CommandBuffer* again = CommandBufferPool::Get("second");
  EXPECT_EQ(again, b);
  EXPECT_EQ(again->name(), "second");
  EXPECT_EQ(again->commandCount(), 0);
  CommandBufferPool::Release(again);
}

TEST(CameraCommandBufferEvent, RemoveUnderTheRightStageReturnsTheBufferToThePool) {
  gfx::CommandBuffer* b =
      CameraCommandBufferEvent::AddCommandBuffer("mine", CommandBufferEventType::AfterOpaque);
  ASSERT_NE(b, nullptr);
  // RemoveCommandBuffer sets the caller's pointer to null on success, so the address is saved for
  // the comparison with the pool's next buffer.
  gfx::CommandBuffer* kept = b;
  CameraCommandBufferEvent::RemoveCommandBuffer(b, CommandBufferEventType::AfterOpaque);
  EXPECT_EQ(b, nullptr);
  gfx::CommandBuffer* next = CommandBufferPool::Get("next");
  EXPECT_EQ(next, kept) << "the pool may hand the removed buffer out again";
  CommandBufferPool::Release(next);
}

TEST(CameraCommandBufferEvent, RemoveUnderTheWrongStageKeepsTheBufferRegistered) {
  LogCapture log;
  gfx::CommandBuffer* b =
      CameraCommandBufferEvent::AddCommandBuffer("shadowy", CommandBufferEventType::MainShadow);
  gfx::CommandBuffer* kept = b;
  CameraCommandBufferEvent::RemoveCommandBuffer(b, CommandBufferEventType::TransParent);
  EXPECT_EQ(b, kept) << "the caller still owns it";
  // The 3 in the message is the stage passed to the failed removal, not the one the buffer was
  // added under.
  EXPECT_EQ(log.Count("is not registered under 3"), 1) << log.Dump();
  gfx::CommandBuffer* other = CommandBufferPool::Get("other");
  EXPECT_NE(other, kept) << "a buffer still registered must not go to a new owner";
  CommandBufferPool::Release(other);
  // The failed removal changed nothing, so the right stage still works. It also takes the buffer
  // off the static list, which would otherwise carry it into later tests.
  CameraCommandBufferEvent::RemoveCommandBuffer(b, CommandBufferEventType::MainShadow);
  EXPECT_EQ(b, nullptr);
}

TEST(CameraCommandBufferEvent, StageOutsideTheEnumerationTouchesNoList) {
  LogCapture log;
  auto bad = static_cast<CommandBufferEventType>(7);
  EXPECT_EQ(CameraCommandBufferEvent::AddCommandBuffer("x", bad), nullptr);
  gfx::CommandBuffer* b = CommandBufferPool::Get("y");
  gfx::CommandBuffer* kept = b;
  CameraCommandBufferEvent::RemoveCommandBuffer(b, bad);
  EXPECT_EQ(b, kept);
  // The buffer came straight from the pool and was never registered, and the refused removal left
  // it with the caller, so the test returns it itself.
  CommandBufferPool::Release(b);
  EXPECT_EQ(log.Count("No such CommandBufferEvent!"), 2) << log.Dump();
}

TEST(RenderTargetHandle, AllocatesOnceAndReleasesOnlyWhatItAllocated) {
  gfx::CommandBuffer cmd;
  RenderTargetHandle h("_HandleTest");
  h.ReleaseTemporaryRT(cmd);
  EXPECT_EQ(cmd.commandCount(), 0) << "release of a handle never allocated records nothing";
  h.GetTemporaryRT(cmd, gfx::RenderTextureDescriptor(4, 4), gfx::FilterMode::Point);
  // The handle is already active, so this second request records nothing and the count stays at 1.
  h.GetTemporaryRT(cmd, gfx::RenderTextureDescriptor(4, 4), gfx::FilterMode::Point);
  EXPECT_EQ(cmd.commandCount(), 1);
  EXPECT_TRUE(h.isActive);
  RenderTargetHandle copy = h;  // the state travels with the copy
  copy.ReleaseTemporaryRT(cmd);
  EXPECT_EQ(cmd.commandCount(), 2);
  EXPECT_FALSE(copy.isActive);
  // The flag is copied, not shared. After the copy's release h still reports active, so code that
  // passes handles by value must keep track of which copy releases.
  EXPECT_TRUE(h.isActive);
}

TEST(RenderTargetHandle, IdentifiersAndEquality) {
  using Kind = gfx::RenderTargetIdentifier::Kind;
  EXPECT_EQ(RenderTargetHandle::CameraTarget.id(), -1);
  EXPECT_TRUE(RenderTargetHandle::CameraTarget.isActive);
  EXPECT_EQ(RenderTargetHandle::CameraTarget.Identifier().kind, Kind::CameraTarget);
  int id = gfx::PropertyToID("_SomeTarget");
  RenderTargetHandle byId(id);
  EXPECT_EQ(byId.Identifier().kind, Kind::Property);
  EXPECT_EQ(byId.Identifier().nameId, id);
  EXPECT_EQ(byId.GetHashCode(), id);
  EXPECT_TRUE(RenderTargetHandle("_SomeTarget") == byId);
  EXPECT_FALSE(RenderTargetHandle("_OtherTarget") == byId);

  LogCapture log;
  // The explicit string_view selects the constructor that takes a name. An empty name is logged,
  // yet the handle is still constructed.
  RenderTargetHandle unnamed{std::string_view()};
  EXPECT_EQ(log.Count("RenderTargetHandle must have a name!"), 1);
}

TEST(RenderTargetHandle, TextureHandlesCompareByTextureNotName) {
  gfx::RenderTexture a(gfx::RenderTextureDescriptor(2, 2), "same");
  gfx::RenderTexture b(gfx::RenderTextureDescriptor(2, 2), "same");
  RenderTargetHandle ha(&a), hb(&b);
  EXPECT_TRUE(ha.isActive);
  // The id comes from the texture's name, so two textures named "same" share it. Equality has to
  // look at the texture itself to tell them apart.
  EXPECT_EQ(ha.id(), hb.id());
  EXPECT_FALSE(ha == hb);
  EXPECT_TRUE(ha == RenderTargetHandle(&a));
  EXPECT_EQ(ha.Identifier().kind, gfx::RenderTargetIdentifier::Kind::Texture);
  gfx::CommandBuffer cmd;
  ha.GetTemporaryRT(cmd, gfx::RenderTextureDescriptor(2, 2), gfx::FilterMode::Point);
  ha.ReleaseTemporaryRT(cmd);
  EXPECT_EQ(cmd.commandCount(), 0) << "a handle holding a texture records nothing";

  // The pool's statistics are global, so the test compares with the count before its own request
  // instead of expecting a fixed number.
  const int live = gfx::TemporaryPool::stats().live;
  gfx::RenderTexture* temp = gfx::RenderTexture::GetTemporary(2, 2);
  // Named before the handle is made, because a handle built from a nameless texture logs an error,
  // as the last block shows.
  temp->SetName("pooled");
  RenderTargetHandle ht(temp);
  ht.ReleaseRenderTexture();
  EXPECT_FALSE(ht.isActive);
  EXPECT_FALSE(ht.HoldsTexture());
  EXPECT_EQ(gfx::TemporaryPool::stats().live, live) << "the texture went back to the pool";
  ht.ReleaseRenderTexture();
  EXPECT_EQ(gfx::TemporaryPool::stats().live, live) << "a second release does nothing";

  LogCapture log;
  gfx::RenderTexture nameless(gfx::RenderTextureDescriptor(2, 2));
  RenderTargetHandle hn(&nameless);
  EXPECT_EQ(log.Count("the texture must have a name while create RenderTargetHandle by it!"), 1);
}

}  // namespace
