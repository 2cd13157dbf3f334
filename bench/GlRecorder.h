// Records the GL calls of one frame and replays them, so a benchmark can set the render path
// beside the bare cost of the same GL work. The program defines the GL entry points the
// graphics layer calls; the dynamic linker binds the shell's calls to them, and each one passes
// the call on to the driver (dlsym RTLD_NEXT), keeping a copy while a recording runs.
// Include it in exactly one source of a benchmark program.
//
// A replay runs the recorded calls with the recorded arguments (pointed-to data copied), against
// the GL objects that exist: record a steady frame, whose objects the next frames reuse. Calls
// that make or delete objects or upload texels cannot be replayed that way; a recording counts
// them (`unreplayable`), and a frame with any is not steady.
#pragma once

#include <GLES3/gl3.h>
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace glrec {

// What a call does to the frame's picture, for the analysis of a stream.
enum class Op : std::uint8_t {
  // The default of Call::op. The wrappers that fill a Call by hand (uniform arrays, buffer
  // uploads, glDrawBuffers, glGetIntegerv) leave op alone, so they are recorded as State.
  State,
  BindFramebuffer,
  Draw,
  Clear,
  Blit,
  ActiveTexture,
  BindTexture,
  UseProgram,
  Viewport
};

// One recorded call with its signature erased. `run` is instantiated for the exact signature and
// is what turns `fn` and the slots back into a typed call, so `run`, `fn` and the slot layout must
// be set together. A default Call has no `run` and cannot be replayed.
struct Call {
  void (*run)(const Call&) = nullptr;
  void* fn = nullptr;  // the driver's entry point
  Op op = Op::State;
  // Arguments as raw bits, one slot each. Ten slots are just enough for the widest recorded call,
  // glBlitFramebuffer; RecordValues does not check the count, so a wrapper with more arguments
  // needs a larger array.
  std::uint64_t a[10] = {};
  // An offset and not a pointer, because the blob may move to new memory each time a later call
  // adds data.
  std::uint32_t data = 0;  // offset of the call's copied data in Stream::blob
};

// Calls in the order they were made, with the bytes they point to. The offsets in `calls` mean
// something only together with this `blob`, so the two must be kept or copied as a pair.
struct Stream {
  std::vector<Call> calls;
  std::vector<std::byte> blob;
  int unreplayable = 0;  // object creation, deletion or texel uploads while recording
};

// Null while nothing is recorded, which is the one test a wrapper makes before copying its
// arguments. The stream is not owned: it must stay alive and in place from Start to Stop. There is
// no lock, so the GL calls of a recording have to come from a single thread.
inline Stream* g_recording = nullptr;
// Call::run takes only the Call, so the base address for its data reaches it through this global.
inline const std::byte* g_blob = nullptr;  // the blob of the stream being replayed

// Empties the stream first, so one Stream can be used again without keeping calls or an
// `unreplayable` count from an earlier recording.
inline void Start(Stream& s) {
  s = Stream();
  g_recording = &s;
}
// The stream keeps what it gathered; from here on the wrappers only pass calls through.
inline void Stop() {
  g_recording = nullptr;
}
// Calls go straight to the driver pointers held in `fn`, past the wrappers of this header, so a
// replay adds nothing to a recording and does not pay for the wrapper's test.
inline void Replay(const Stream& s) {
  // Must come before the loop, since calls with copied data resolve their offsets against it.
  g_blob = s.blob.data();
  for (const Call& c : s.calls) c.run(c);
}

// Looks up the definition of `name` that follows this program's own in the search order. A plain
// lookup could find the wrapper itself, which would then call itself without end. Each wrapper
// keeps the result in a local static, so the search runs once per entry point. The GL library must
// be loaded before the first call, as the pointer is used without a null test.
template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Keeps the argument's bytes instead of converting its value: a GLfloat 0.5 stays the pattern
// 0x3F000000, where a cast to an integer would make it 0. The rest of the slot is zero.
template <class T>
std::uint64_t Pack(T v) {
  // An argument wider than a slot stops the build here, before memcpy could write past `bits`.
  static_assert(sizeof(T) <= sizeof(std::uint64_t));
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof(T));
  return bits;
}
// The inverse of Pack. T must be the type that was packed: a float read back as an integer gives
// its bit pattern, not its value.
template <class T>
T Unpack(std::uint64_t bits) {
  T v;
  std::memcpy(&v, &bits, sizeof(T));
  return v;
}

template <class R, class... A, std::size_t... I>
void InvokeValues(const Call& c, std::index_sequence<I...>) {
  reinterpret_cast<R(GL_APIENTRY*)(A...)>(c.fn)(Unpack<A>(c.a[I])...);
}
template <class R, class... A>
void RunValues(const Call& c) {
  InvokeValues<R, A...>(c, std::index_sequence_for<A...>{});
}

// A is deduced from both the driver's function type and the arguments, so a wrapper whose
// parameter types differ from the GL declaration fails to compile instead of recording wrong bits.
template <class R, class... A>
void RecordValues(Op op, R(GL_APIENTRY* fn)(A...), A... args) {
  Call c;
  c.run = &RunValues<R, A...>;
  c.fn = reinterpret_cast<void*>(fn);
  c.op = op;
  // The comma fold below runs left to right, so argument k lands in slot k, the order in which
  // InvokeValues reads them.
  std::size_t i = 0;
  ((c.a[i++] = Pack(args)), ...);
  g_recording->calls.push_back(c);
}

// Copies `bytes` of the call's data into the blob; the call reads it back at replay.
inline std::uint32_t Keep(const void* p, std::size_t bytes) {
  auto& blob = g_recording->blob;
  // Taken before the resize, so it marks where this call's data begins. Being 32 bits wide, it
  // limits a recording's data to 4 GiB.
  const auto at = static_cast<std::uint32_t>(blob.size());
  // Rounds the size up to a multiple of 16: 12 bytes take 16, 16 stay 16, 20 take 32. Each block
  // therefore starts at a multiple of 16 from the blob's beginning, which suits the floats and
  // enums read from it.
  blob.resize(blob.size() + ((bytes + 15) & ~std::size_t{15}));
  // With a null pointer the space stays reserved and zero-filled by the resize; memcpy must not be
  // given null.
  if (p && bytes) std::memcpy(blob.data() + at, p, bytes);
  return at;
}
// Valid only inside Replay, while g_blob belongs to the stream that holds `c`.
inline const void* Kept(const Call& c) {
  return g_blob + c.data;
}

}  // namespace glrec

// Calls whose arguments are all values (offsets into bound buffers included).
#define GLREC_VALUES(kind, ret, name, params, ...)                                                 \
  extern "C" ret GL_APIENTRY name params {                                                         \
    static const auto real = glrec::Next<decltype(&::name)>(#name);                                \
    if (glrec::g_recording) glrec::RecordValues(glrec::Op::kind, real __VA_OPT__(, ) __VA_ARGS__); \
    return real(__VA_ARGS__);                                                                      \
  }
// Calls that a replay cannot repeat: passed on and counted while recording.
#define GLREC_UNREPLAYABLE(ret, name, params, ...)                  \
  extern "C" ret GL_APIENTRY name params {                          \
    static const auto real = glrec::Next<decltype(&::name)>(#name); \
    if (glrec::g_recording) ++glrec::g_recording->unreplayable;     \
    return real(__VA_ARGS__);                                       \
  }
// glUniform*fv: `per` floats for each of `count` values.
#define GLREC_UNIFORM_FV(name, per)                                                             \
  extern "C" void GL_APIENTRY name(GLint location, GLsizei count, const GLfloat* v) {           \
    static const auto real = glrec::Next<decltype(&::name)>(#name);                             \
    if (glrec::g_recording) {                                                                   \
      glrec::Call c;                                                                            \
      c.fn = reinterpret_cast<void*>(real);                                                     \
      c.a[0] = glrec::Pack(location);                                                           \
      c.a[1] = glrec::Pack(count);                                                              \
      c.data = glrec::Keep(v, sizeof(GLfloat) * (per) * static_cast<std::size_t>(count));       \
      c.run = [](const glrec::Call& k) {                                                        \
        reinterpret_cast<decltype(&::name)>(k.fn)(glrec::Unpack<GLint>(k.a[0]),                 \
                                                  glrec::Unpack<GLsizei>(k.a[1]),               \
                                                  static_cast<const GLfloat*>(glrec::Kept(k))); \
      };                                                                                        \
      glrec::g_recording->calls.push_back(c);                                                   \
    }                                                                                           \
    real(location, count, v);                                                                   \
  }

// The parameter list gives the types, the trailing names the arguments to pass on; both follow the
// entry point's own order. The first word is the op. Queries such as glGetError are recorded for
// their cost, and their answers are ignored at replay. An entry point without a wrapper goes
// straight to the driver and leaves no trace in the stream, not even in `unreplayable`, so a new
// GL call in the render path needs its line here.
GLREC_VALUES(BindFramebuffer, void, glBindFramebuffer, (GLenum t, GLuint f), t, f)
GLREC_VALUES(BindTexture, void, glBindTexture, (GLenum t, GLuint x), t, x)
GLREC_VALUES(ActiveTexture, void, glActiveTexture, (GLenum u), u)
GLREC_VALUES(UseProgram, void, glUseProgram, (GLuint p), p)
GLREC_VALUES(Viewport, void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), x, y, w, h)
GLREC_VALUES(Draw, void, glDrawElements, (GLenum m, GLsizei n, GLenum t, const void* i), m, n, t, i)
GLREC_VALUES(Draw, void, glDrawArrays, (GLenum m, GLint f, GLsizei n), m, f, n)
GLREC_VALUES(Clear, void, glClear, (GLbitfield m), m)
GLREC_VALUES(Blit, void, glBlitFramebuffer,
             (GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield m,
              GLenum x),
             a, b, c, d, e, f, g, h, m, x)
GLREC_VALUES(State, void, glTexParameteri, (GLenum t, GLenum p, GLint v), t, p, v)
GLREC_VALUES(State, void, glEnable, (GLenum c), c)
GLREC_VALUES(State, void, glDisable, (GLenum c), c)
GLREC_VALUES(State, void, glBindVertexArray, (GLuint a), a)
GLREC_VALUES(State, void, glBindRenderbuffer, (GLenum t, GLuint r), t, r)
GLREC_VALUES(State, void, glBindBuffer, (GLenum t, GLuint b), t, b)
GLREC_VALUES(State, void, glVertexAttrib2f, (GLuint i, GLfloat x, GLfloat y), i, x, y)
GLREC_VALUES(State, void, glVertexAttrib3f, (GLuint i, GLfloat x, GLfloat y, GLfloat z), i, x, y, z)
GLREC_VALUES(State, void, glVertexAttrib4f, (GLuint i, GLfloat x, GLfloat y, GLfloat z, GLfloat w),
             i, x, y, z, w)
GLREC_VALUES(State, void, glVertexAttribPointer,
             (GLuint i, GLint n, GLenum t, GLboolean norm, GLsizei s, const void* p), i, n, t, norm,
             s, p)
GLREC_VALUES(State, void, glEnableVertexAttribArray, (GLuint i), i)
GLREC_VALUES(State, void, glDisableVertexAttribArray, (GLuint i), i)
GLREC_VALUES(State, void, glUniform1i, (GLint l, GLint v), l, v)
GLREC_VALUES(State, void, glUniform4f, (GLint l, GLfloat x, GLfloat y, GLfloat z, GLfloat w), l, x,
             y, z, w)
GLREC_VALUES(State, void, glStencilMask, (GLuint m), m)
GLREC_VALUES(State, void, glStencilOp, (GLenum a, GLenum b, GLenum c), a, b, c)
GLREC_VALUES(State, void, glStencilFunc, (GLenum f, GLint r, GLuint m), f, r, m)
GLREC_VALUES(State, void, glDepthMask, (GLboolean f), f)
GLREC_VALUES(State, void, glDepthFunc, (GLenum f), f)
GLREC_VALUES(State, void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), r, g,
             b, a)
GLREC_VALUES(State, void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), r, g, b, a)
GLREC_VALUES(State, void, glClearDepthf, (GLfloat d), d)
GLREC_VALUES(State, void, glClearStencil, (GLint s), s)
GLREC_VALUES(State, void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), x, y, w, h)
GLREC_VALUES(State, void, glReadBuffer, (GLenum b), b)
GLREC_VALUES(State, void, glPolygonOffset, (GLfloat f, GLfloat u), f, u)
GLREC_VALUES(State, void, glFrontFace, (GLenum m), m)
GLREC_VALUES(State, void, glCullFace, (GLenum m), m)
GLREC_VALUES(State, void, glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), a, b, c, d)
GLREC_VALUES(State, void, glBlendEquation, (GLenum m), m)
GLREC_VALUES(State, void, glPixelStorei, (GLenum p, GLint v), p, v)
GLREC_VALUES(State, void, glFramebufferTexture2D,
             (GLenum t, GLenum a, GLenum x, GLuint tex, GLint l), t, a, x, tex, l)
GLREC_VALUES(State, void, glFramebufferRenderbuffer, (GLenum t, GLenum a, GLenum x, GLuint r), t, a,
             x, r)
GLREC_VALUES(State, void, glFlush, ())
GLREC_VALUES(State, GLenum, glGetError, ())
GLREC_VALUES(State, GLenum, glCheckFramebufferStatus, (GLenum t), t)

GLREC_UNIFORM_FV(glUniform1fv, 1)
GLREC_UNIFORM_FV(glUniform2fv, 2)
GLREC_UNIFORM_FV(glUniform3fv, 3)
GLREC_UNIFORM_FV(glUniform4fv, 4)

extern "C" void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat* v) {
  // Written out because `transpose` stands between the count and the pointer, which
  // GLREC_UNIFORM_FV has no place for.
  static const auto real = glrec::Next<decltype(&::glUniformMatrix4fv)>("glUniformMatrix4fv");
  if (glrec::g_recording) {
    glrec::Call c;
    c.fn = reinterpret_cast<void*>(real);
    c.a[0] = glrec::Pack(location);
    c.a[1] = glrec::Pack(count);
    c.a[2] = glrec::Pack(transpose);
    // Sixteen floats, 64 bytes, per matrix: a count of 2 copies 128 bytes.
    c.data = glrec::Keep(v, sizeof(GLfloat) * 16 * static_cast<std::size_t>(count));
    // Captures nothing, as only such a lambda converts to the plain function pointer in Call::run.
    // Whatever the replay needs must be in `k`.
    c.run = [](const glrec::Call& k) {
      reinterpret_cast<decltype(&::glUniformMatrix4fv)>(k.fn)(
          glrec::Unpack<GLint>(k.a[0]), glrec::Unpack<GLsizei>(k.a[1]),
          glrec::Unpack<GLboolean>(k.a[2]), static_cast<const GLfloat*>(glrec::Kept(k)));
    };
    glrec::g_recording->calls.push_back(c);
  }
  real(location, count, transpose, v);
}

extern "C" void GL_APIENTRY glDrawBuffers(GLsizei n, const GLenum* bufs) {
  static const auto real = glrec::Next<decltype(&::glDrawBuffers)>("glDrawBuffers");
  if (glrec::g_recording) {
    glrec::Call c;
    c.fn = reinterpret_cast<void*>(real);
    c.a[0] = glrec::Pack(n);
    // The caller's array may be gone by the time of the replay, so the enums themselves are
    // copied: three take 12 bytes, padded to 16.
    c.data = glrec::Keep(bufs, sizeof(GLenum) * static_cast<std::size_t>(n));
    c.run = [](const glrec::Call& k) {
      reinterpret_cast<decltype(&::glDrawBuffers)>(k.fn)(
          glrec::Unpack<GLsizei>(k.a[0]), static_cast<const GLenum*>(glrec::Kept(k)));
    };
    glrec::g_recording->calls.push_back(c);
  }
  real(n, bufs);
}

// The replay writes the same bytes into whichever buffer is bound to `target` at that point, so it
// relies on the recorded glBindBuffer calls before it or on a binding that still holds.
extern "C" void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size,
                                            const void* data) {
  static const auto real = glrec::Next<decltype(&::glBufferSubData)>("glBufferSubData");
  if (glrec::g_recording) {
    glrec::Call c;
    c.fn = reinterpret_cast<void*>(real);
    c.a[0] = glrec::Pack(target);
    c.a[1] = glrec::Pack(offset);
    c.a[2] = glrec::Pack(size);
    c.data = glrec::Keep(data, static_cast<std::size_t>(size));
    c.run = [](const glrec::Call& k) {
      reinterpret_cast<decltype(&::glBufferSubData)>(k.fn)(
          glrec::Unpack<GLenum>(k.a[0]), glrec::Unpack<GLintptr>(k.a[1]),
          glrec::Unpack<GLsizeiptr>(k.a[2]), glrec::Kept(k));
    };
    glrec::g_recording->calls.push_back(c);
  }
  real(target, offset, size, data);
}

extern "C" void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data,
                                         GLenum usage) {
  static const auto real = glrec::Next<decltype(&::glBufferData)>("glBufferData");
  if (glrec::g_recording) {
    glrec::Call c;
    c.fn = reinterpret_cast<void*>(real);
    c.a[0] = glrec::Pack(target);
    c.a[1] = glrec::Pack(size);
    c.a[2] = glrec::Pack(usage);
    // Null data is legal and means storage without contents. The flag keeps that case apart from
    // real data, since Keep returns a usable offset for both.
    c.a[3] = data != nullptr;
    c.data = glrec::Keep(data, static_cast<std::size_t>(size));
    c.run = [](const glrec::Call& k) {
      reinterpret_cast<decltype(&::glBufferData)>(k.fn)(
          glrec::Unpack<GLenum>(k.a[0]), glrec::Unpack<GLsizeiptr>(k.a[1]),
          k.a[3] ? glrec::Kept(k) : nullptr, glrec::Unpack<GLenum>(k.a[2]));
    };
    glrec::g_recording->calls.push_back(c);
  }
  real(target, size, data, usage);
}

// Only the query is recorded, not `data`: that address belongs to the caller and may no longer be
// valid when the stream is replayed.
extern "C" void GL_APIENTRY glGetIntegerv(GLenum pname, GLint* data) {
  static const auto real = glrec::Next<decltype(&::glGetIntegerv)>("glGetIntegerv");
  if (glrec::g_recording) {
    glrec::Call c;
    c.fn = reinterpret_cast<void*>(real);
    c.a[0] = glrec::Pack(pname);
    c.run = [](const glrec::Call& k) {
      // Takes the answer, which nobody reads. A recorded query may return at most 16 values;
      // GL_VIEWPORT, for one, returns 4.
      GLint scratch[16];
      reinterpret_cast<decltype(&::glGetIntegerv)>(k.fn)(glrec::Unpack<GLenum>(k.a[0]), scratch);
    };
    glrec::g_recording->calls.push_back(c);
  }
  real(pname, data);
}

// Repeating these would create further objects, delete ones that later calls use, or read and
// write caller memory that was not copied. They still reach the driver but are absent from
// `calls`, so a stream with a nonzero count is incomplete.
GLREC_UNREPLAYABLE(void, glGenTextures, (GLsizei n, GLuint* t), n, t)
GLREC_UNREPLAYABLE(void, glGenFramebuffers, (GLsizei n, GLuint* f), n, f)
GLREC_UNREPLAYABLE(void, glGenRenderbuffers, (GLsizei n, GLuint* r), n, r)
GLREC_UNREPLAYABLE(void, glGenBuffers, (GLsizei n, GLuint* b), n, b)
GLREC_UNREPLAYABLE(void, glGenVertexArrays, (GLsizei n, GLuint* a), n, a)
GLREC_UNREPLAYABLE(void, glDeleteTextures, (GLsizei n, const GLuint* t), n, t)
GLREC_UNREPLAYABLE(void, glDeleteFramebuffers, (GLsizei n, const GLuint* f), n, f)
GLREC_UNREPLAYABLE(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* r), n, r)
GLREC_UNREPLAYABLE(void, glDeleteBuffers, (GLsizei n, const GLuint* b), n, b)
GLREC_UNREPLAYABLE(void, glDeleteVertexArrays, (GLsizei n, const GLuint* a), n, a)
GLREC_UNREPLAYABLE(GLuint, glCreateProgram, ())
GLREC_UNREPLAYABLE(void, glTexImage2D,
                   (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum y,
                    const void* p),
                   t, l, i, w, h, b, f, y, p)
GLREC_UNREPLAYABLE(void, glTexSubImage2D,
                   (GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum k,
                    const void* p),
                   t, l, x, y, w, h, f, k, p)
GLREC_UNREPLAYABLE(void, glTexStorage2D, (GLenum t, GLsizei l, GLenum f, GLsizei w, GLsizei h), t,
                   l, f, w, h)
GLREC_UNREPLAYABLE(void, glReadPixels,
                   (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* p), x, y, w,
                   h, f, t, p)
