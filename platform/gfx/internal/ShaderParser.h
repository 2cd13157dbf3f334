#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Shader.h"

namespace gfx::detail {

// Reading the shader description format (shaders/README.md).
// The words and quoted strings of one line, split at blanks and commas.
std::vector<std::string> ShaderTokens(const std::string& line);
// A shader from its description, programs and includes resolved; null with the error (and its
// line) otherwise.
std::unique_ptr<Shader> ParseShader(std::string_view text, std::string* error);

}  // namespace gfx::detail
