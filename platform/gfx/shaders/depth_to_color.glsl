#include "fullscreen.glsl"
#ifdef FRAGMENT
uniform sampler2D _MainTex;
void main() {
  float d = texture(_MainTex, v_UV).r;
  o_Color = vec4(d, d, d, 1.0);
}
#endif
