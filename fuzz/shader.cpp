// A shader description as Shader::FromSource reads it (the built-in shaders, and any text a
// caller hands in).
#include <string>

#include "FuzzSupport.h"
#include "platform/gfx/Drawing.h"
#include "platform/gfx/Shader.h"

// Text that parses goes on to the checks of queue, name, passes and keywords; refused text must
// give a message that starts with its line, and ends the run there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto shader = gfx::Shader::FromSource(fuzz::Text(data, size), &error);
  // A null shader with an empty message fails the run.
  fuzz::Require(shader || !error.empty(), "a shader or a reason");
  if (!shader) {
    fuzz::Require(error.starts_with("line "), "a reason says its line");
    return 0;
  }
  fuzz::Require(gfx::RenderQueueRange::all().Contains(shader->renderQueue()),
                "the render queue is inside the queues' range");
  fuzz::Require(!shader->name().empty() && shader->passCount() > 0, "a named shader with passes");
  for (int i = 0; i < shader->passCount(); ++i)
    fuzz::Require(!shader->pass(i).source.empty(), "every pass has a program");
  // Exactly 64 keywords still pass; a 65th fails the run.
  fuzz::Require(shader->keywords().size() <= 64, "at most 64 keywords");
  return 0;
}
