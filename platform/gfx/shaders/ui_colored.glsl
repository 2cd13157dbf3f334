#include "gfx.glsl"
#ifdef VERTEX
out vec4 v_Color;
out vec2 v_UV;
void main() {
  v_Color = a_Color;
  v_UV = a_UV0;
  gl_Position = ObjectToClip(a_Position);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in vec4 v_Color;
in vec2 v_UV;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV) * v_Color; }
#endif
