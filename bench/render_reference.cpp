// The pipeline's frame of the player's sample scene beside two bare-GLES references of the same
// frame, all in one run:
// - replay: the frame's own GL calls, recorded once and issued again with nothing around them
//   (what the driver and the GPU cost; pipeline/replay is the framework's share);
// - bare: the same stream reduced to what the picture needs: draws, clears and blits into
//   targets that nothing later reads are left out (their state calls stay, so what follows
//   draws alike), and when the last draw of the frame only copies one colour target to the
//   screen, the frame draws into the screen itself and the copy goes. pipeline/bare is what a
//   hand-written renderer of the same picture would save.
// The bare picture is read back and set against the pipeline's (max_diff, in 8-bit steps).
// Sizes 640x360, 1334x750 and 1920x1080, post-processing off and on (the shipped settings).
#include <benchmark/benchmark.h>

#include "FrameMedians.h"
#include "GlRecorder.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "apps/wrenhold/SampleScene.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Pipeline.h"
#include "render/InstallPipeline.h"
#include "render/TQRenderPipelineAsset.h"

namespace {

using benchutil::Clock;

// A GL object that a draw reads or writes: the kind in the high half, the name in the low.
using Object = std::uint64_t;
constexpr Object kTexture = 1ull << 32, kRenderbuffer = 2ull << 32;

struct Attachments {
  Object color = 0, depth = 0;
};

Object Attached(GLenum attachment) {
  GLint type = GL_NONE, name = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (type == GL_NONE) return 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  return (type == GL_TEXTURE ? kTexture : kRenderbuffer) | static_cast<GLuint>(name);
}

Attachments Query(GLuint fbo) {
  Attachments a;
  if (fbo == 0) return a;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  a.color = Attached(GL_COLOR_ATTACHMENT0);
  a.depth = Attached(GL_DEPTH_ATTACHMENT);
  return a;
}

bool IsSampler(GLenum type) {
  switch (type) {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_2D_ARRAY_SHADOW:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
      return true;
    default:
      return false;
  }
}

// The texture units a program samples.
std::vector<int> SamplerUnits(GLuint program) {
  std::vector<int> units;
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    if (!IsSampler(type)) continue;
    const GLint location = glGetUniformLocation(program, name);
    for (GLint k = 0; k < size; ++k) {
      GLint unit = 0;
      glGetUniformiv(program, location + k, &unit);
      units.push_back(unit);
    }
  }
  return units;
}

// A call that writes pixels, with what it reads.
struct Writer {
  std::size_t call = 0;
  GLuint fbo = 0;
  glrec::Op op = glrec::Op::Draw;
  std::vector<Object> reads;  // sampled textures, or the blit's source
  GLint viewport[4] = {};
};

// The GL state a walk over the stream follows.
struct WalkState {
  GLuint drawFbo = 0, readFbo = 0, program = 0;
  GLuint unit = 0;
  GLuint textures[32] = {};
  GLint viewport[4] = {};
};

struct Analysis {
  std::vector<Writer> writers;
  WalkState end;
  std::map<GLuint, Attachments> framebuffers;
};

Analysis Walk(const glrec::Stream& s, const WalkState& start,
              std::map<GLuint, std::vector<int>>& samplers) {
  using glrec::Op;
  using glrec::Unpack;
  Analysis a;
  WalkState w = start;
  for (std::size_t i = 0; i < s.calls.size(); ++i) {
    const glrec::Call& c = s.calls[i];
    switch (c.op) {
      case Op::BindFramebuffer: {
        const auto target = Unpack<GLenum>(c.a[0]);
        const auto fbo = Unpack<GLuint>(c.a[1]);
        if (target != GL_READ_FRAMEBUFFER) w.drawFbo = fbo;
        if (target != GL_DRAW_FRAMEBUFFER) w.readFbo = fbo;
        break;
      }
      case Op::ActiveTexture:
        w.unit = Unpack<GLenum>(c.a[0]) - GL_TEXTURE0;
        break;
      case Op::BindTexture:
        if (w.unit < 32) w.textures[w.unit] = Unpack<GLuint>(c.a[1]);
        break;
      case Op::UseProgram:
        w.program = Unpack<GLuint>(c.a[0]);
        break;
      case Op::Viewport:
        for (int k = 0; k < 4; ++k) w.viewport[k] = Unpack<GLint>(c.a[k]);
        break;
      case Op::Draw:
      case Op::Clear:
      case Op::Blit: {
        Writer wr;
        wr.call = i;
        wr.fbo = w.drawFbo;
        wr.op = c.op;
        std::copy(std::begin(w.viewport), std::end(w.viewport), wr.viewport);
        if (c.op == Op::Draw) {
          auto it = samplers.find(w.program);
          if (it == samplers.end()) it = samplers.emplace(w.program, SamplerUnits(w.program)).first;
          for (int unit : it->second)
            if (unit >= 0 && unit < 32 && w.textures[unit])
              wr.reads.push_back(kTexture | w.textures[unit]);
        } else if (c.op == Op::Blit) {
          a.framebuffers.emplace(w.readFbo, Attachments());
          wr.reads.push_back(w.readFbo);  // resolved to its colour below
        }
        a.framebuffers.emplace(w.drawFbo, Attachments());
        a.writers.push_back(std::move(wr));
        break;
      }
      case Op::State:
        break;
    }
  }
  a.end = w;
  for (auto& [fbo, att] : a.framebuffers) att = Query(fbo);
  for (Writer& wr : a.writers)
    if (wr.op == Op::Blit) wr.reads = {a.framebuffers[static_cast<GLuint>(wr.reads[0])].color};
  return a;
}

struct Bare {
  glrec::Stream stream;
  int dropped = 0;            // writers left out
  bool direct = false;        // drawn into the screen, its last copy left out
  std::vector<GLuint> owned;  // framebuffers made for drawing into the screen
};

void Attach(GLenum attachment, Object object) {
  const GLuint name = static_cast<GLuint>(object);
  if ((object & ~Object{0xffffffff}) == kTexture)
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, name, 0);
  else
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, name);
}

// The screen's colour with the depth that `depth` names (none: the screen's colour alone).
GLuint ScreenWithDepth(Object screenColor, Object depth) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  Attach(GL_COLOR_ATTACHMENT0, screenColor);
  if (depth) Attach(GL_DEPTH_ATTACHMENT, depth);
  return fbo;
}

Bare MakeBare(const glrec::Stream& exact, const Analysis& a) {
  Bare bare;
  bare.stream = exact;
  if (a.writers.empty()) return bare;
  const Writer& last = a.writers.back();
  const GLuint screen = last.fbo;
  auto attachments = [&](GLuint fbo) {
    auto it = a.framebuffers.find(fbo);
    return it == a.framebuffers.end() ? Attachments() : it->second;
  };
  // Backwards: a writer counts when something later reads what it writes (the screen last).
  std::set<Object> live = {attachments(screen).color};
  std::vector<bool> kept(a.writers.size());
  for (std::size_t k = a.writers.size(); k-- > 0;) {
    const Writer& w = a.writers[k];
    const Attachments at = attachments(w.fbo);
    if (!live.count(at.color) && !(at.depth && live.count(at.depth))) continue;
    kept[k] = true;
    live.insert(w.reads.begin(), w.reads.end());
    live.insert(at.color);
    if (at.depth) live.insert(at.depth);
  }
  // The last writer copies one colour target that no other kept writer reads, at the size of
  // the screen: draw into the screen instead (when that target's depth is sampled by nothing).
  std::map<GLuint, GLuint> redirected;  // a target's framebuffer -> the screen's with its depth
  if (last.reads.size() == 1 && last.fbo != 0) {
    const Object source = last.reads[0];
    bool alone = true;
    std::set<Object> sampled;
    for (std::size_t k = 0; k + 1 < a.writers.size(); ++k) {
      if (!kept[k]) continue;
      const auto& r = a.writers[k].reads;
      sampled.insert(r.begin(), r.end());
      if (std::find(r.begin(), r.end(), source) != r.end()) alone = false;
    }
    for (const auto& [fbo, at] : a.framebuffers)
      if (fbo != screen && at.color == source && !(at.depth && sampled.count(at.depth)))
        redirected.emplace(fbo, 0);
    for (const Writer& w : a.writers)
      if (redirected.count(w.fbo) && w.op == glrec::Op::Draw &&
          (w.viewport[2] != last.viewport[2] || w.viewport[3] != last.viewport[3]))
        alone = false;
    if (!alone) redirected.clear();
    for (auto& [fbo, to] : redirected) {
      to = ScreenWithDepth(attachments(screen).color, attachments(fbo).depth);
      bare.owned.push_back(to);
    }
  }
  bare.direct = !redirected.empty();
  if (bare.direct) kept.back() = false;
  std::vector<glrec::Call> calls;
  std::size_t next = 0;
  for (std::size_t i = 0; i < exact.calls.size(); ++i) {
    glrec::Call c = exact.calls[i];
    if (next < a.writers.size() && a.writers[next].call == i) {
      if (!kept[next++]) {
        ++bare.dropped;
        continue;
      }
    }
    if (c.op == glrec::Op::BindFramebuffer) {
      auto it = redirected.find(glrec::Unpack<GLuint>(c.a[1]));
      if (it != redirected.end()) c.a[1] = glrec::Pack(it->second);
    }
    calls.push_back(c);
  }
  // End on the bindings the exact frame ends on, which the graphics layer believes in.
  auto bind = [&](GLenum target, GLuint fbo) {
    glrec::RecordValues(glrec::Op::BindFramebuffer,
                        glrec::Next<decltype(&::glBindFramebuffer)>("glBindFramebuffer"), target,
                        fbo);
  };
  glrec::Stream tail;
  glrec::g_recording = &tail;
  bind(GL_READ_FRAMEBUFFER, a.end.readFbo);
  bind(GL_DRAW_FRAMEBUFFER, a.end.drawFbo);
  glrec::Stop();
  calls.insert(calls.end(), tail.calls.begin(), tail.calls.end());
  bare.stream.calls = std::move(calls);
  return bare;
}

using benchutil::MaxDifference;
using benchutil::Median;
using benchutil::Seconds;

void BM_FrameAgainstBareGles(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const bool post = state.range(2) != 0;
  engine::EngineLog::SetConsole(false);
  std::string error;
  if (!gfx::Device::Start({width, height}, &error)) return state.SkipWithError(error.c_str());
  gfx::Device::SetScreenSize(width, height);
  engine::FrameLoop::ResetWorld();
  if (!render::InstallPipeline(WRENHOLD_SOURCE_DIR "/content/render/pipeline.json", &error))
    return state.SkipWithError(error.c_str());
  render::InstalledPipelineAsset()->noPostEffect = !post;
  player::BuildSampleScene();
  for (int i = 0; i < 5; ++i) gfx::RenderFrame();  // variants, targets and pools settle
  gfx::Device::Finish();

  glrec::Stream exact;
  glrec::Start(exact);
  gfx::RenderFrame();
  glrec::Stop();
  gfx::Device::Finish();
  const gfx::Image picture = gfx::Device::ReadScreen();
  if (exact.unreplayable)
    return state.SkipWithError("the recorded frame made or deleted GL objects: not steady");
  // Walked twice: the frame starts in the state that the same frame left behind.
  std::map<GLuint, std::vector<int>> samplers;
  Analysis first = Walk(exact, WalkState(), samplers);
  Analysis analysis = Walk(exact, first.end, samplers);
  Bare bare = MakeBare(exact, analysis);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, analysis.end.readFbo);  // as the frame left them
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, analysis.end.drawFbo);

  glrec::Replay(bare.stream);
  gfx::Device::Finish();
  const int bareDifference = MaxDifference(picture, gfx::Device::ReadScreen());
  glrec::Replay(exact);
  gfx::Device::Finish();
  const int replayDifference = MaxDifference(picture, gfx::Device::ReadScreen());
  if (replayDifference != 0)
    return state.SkipWithError("the replay draws another picture: a GL call is not recorded");

  // Medians: the three run in turn, so a busy machine slows each alike, and one slow frame
  // moves no figure.
  std::vector<double> pipeline, replay, bareFrames;
  for (auto _ : state) {
    auto t = Clock::now();
    gfx::RenderFrame();
    gfx::Device::Finish();
    pipeline.push_back(Seconds(t));
    t = Clock::now();
    glrec::Replay(exact);
    gfx::Device::Finish();
    replay.push_back(Seconds(t));
    t = Clock::now();
    glrec::Replay(bare.stream);
    gfx::Device::Finish();
    bareFrames.push_back(Seconds(t));
  }
  const double p = Median(pipeline), r = Median(replay), b = Median(bareFrames);
  state.counters["pipeline_ms"] = p * 1e3;
  state.counters["replay_ms"] = r * 1e3;
  state.counters["bare_ms"] = b * 1e3;
  state.counters["pipeline/replay"] = p / r;
  state.counters["pipeline/bare"] = p / b;
  state.counters["gl_calls"] = static_cast<double>(exact.calls.size());
  state.counters["writers"] = static_cast<double>(analysis.writers.size());
  state.counters["bare_dropped"] = bare.dropped;
  state.counters["bare_direct"] = bare.direct;
  state.counters["max_diff_bare"] = bareDifference;
  state.counters["max_diff_replay"] = replayDifference;
  glDeleteFramebuffers(static_cast<GLsizei>(bare.owned.size()), bare.owned.data());
  render::UninstallPipeline();
  engine::FrameLoop::ResetWorld();
}
BENCHMARK(BM_FrameAgainstBareGles)
    ->ArgNames({"w", "h", "post"})
    ->Args({640, 360, 0})
    ->Args({640, 360, 1})
    ->Args({1334, 750, 0})
    ->Args({1334, 750, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
