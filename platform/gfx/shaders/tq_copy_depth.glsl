#include "fullscreen.glsl"
#ifdef FRAGMENT
uniform sampler2D _BlitTex;
void main() {
  float d = texture(_BlitTex, v_UV).r;
  o_Color = vec4(d, d, d, 1.0);
}
#endif
