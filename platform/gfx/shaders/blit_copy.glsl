#include "fullscreen.glsl"
#ifdef FRAGMENT
uniform sampler2D _MainTex;
void main() { o_Color = texture(_MainTex, v_UV); }
#endif
