// 9-tap Gaussian in five bilinear reads (Rakos 2010, efficient Gaussian blur, linear sampling).
// The offset is in source pixels, never below one texel of the level; a zero offset leaves the
// pyramid's own filtering alone.
#include "fullscreen.glsl"
#ifdef FRAGMENT
uniform sampler2D _SourceTex;
uniform vec4 _BlurOffset;
void main() {
  vec2 texel = 1.0 / vec2(textureSize(_SourceTex, 0));
  if (_BlurOffset.x == 0.0 && _BlurOffset.y == 0.0) {
    o_Color = texture(_SourceTex, v_UV);
    return;
  }
  vec2 step = _BlurOffset.x != 0.0 ? vec2(max(abs(_BlurOffset.x), texel.x), 0.0)
                                   : vec2(0.0, max(abs(_BlurOffset.y), texel.y));
  vec4 c = texture(_SourceTex, v_UV) * 0.2270270270;
  c += (texture(_SourceTex, v_UV + step * 1.3846153846) +
        texture(_SourceTex, v_UV - step * 1.3846153846)) * 0.3162162162;
  c += (texture(_SourceTex, v_UV + step * 3.2307692308) +
        texture(_SourceTex, v_UV - step * 3.2307692308)) * 0.0702702703;
  o_Color = c;
}
#endif
