#include "fullscreen.glsl"
#ifdef FRAGMENT
uniform sampler2D _BlitTex;
#ifdef _UISCENE_LUT_ENABLE
uniform sampler2D _UISceneLut;
// A 2D strip lookup: `size` slices of size x size side by side, blue picks the slice.
vec3 ApplyLut(vec3 c) {
  vec2 texSize = vec2(textureSize(_UISceneLut, 0));
  float size = texSize.y;
  c = clamp(c, 0.0, 1.0);
  float slice = c.b * (size - 1.0);
  float s0 = floor(slice);
  float s1 = min(s0 + 1.0, size - 1.0);
  vec2 uv = (vec2(c.r, c.g) * (size - 1.0) + 0.5) / vec2(texSize.x, size);
  vec3 a = texture(_UISceneLut, uv + vec2(s0 * size / texSize.x, 0.0)).rgb;
  vec3 b = texture(_UISceneLut, uv + vec2(s1 * size / texSize.x, 0.0)).rgb;
  return mix(a, b, slice - s0);
}
#endif
void main() {
  vec4 c = texture(_BlitTex, v_UV);
#ifdef _UISCENE_LUT_ENABLE
  c.rgb = ApplyLut(c.rgb);
#endif
  o_Color = c;
}
#endif
