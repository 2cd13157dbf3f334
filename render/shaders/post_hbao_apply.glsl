// Multiplies the colour target by the blurred term, tinted towards the occlusion colour.
#include "fullscreen.glsl"
#ifdef FRAGMENT
uniform sampler2D _AOTex;
uniform vec4 _AOColor;
void main() {
  float ao = texture(_AOTex, v_UV).r;
  o_Color = vec4(mix(_AOColor.rgb, vec3(1.0), ao), 1.0);
}
#endif
