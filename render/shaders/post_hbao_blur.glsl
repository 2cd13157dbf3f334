// A 3 x 3 tent over the occlusion term, its taps _BlurRadius texels apart at the edge.
#include "fullscreen.glsl"
#ifdef FRAGMENT
uniform sampler2D _BlitTex;
uniform vec4 _BlurRadius;
void main() {
  vec2 t = _BlurRadius.xy * 0.5 / vec2(textureSize(_BlitTex, 0));
  float s = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      float w = float((2 - abs(x)) * (2 - abs(y)));
      s += w * texture(_BlitTex, v_UV + vec2(float(x), float(y)) * t).r;
    }
  o_Color = vec4(s / 16.0);
}
#endif
