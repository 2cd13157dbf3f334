#include "gfx.glsl"
uniform vec4 _Color;
#ifdef VERTEX
out vec4 v_Color;
out vec2 v_UV;
void main() {
  v_Color = _Color;
#ifdef _VERTEXCOLOR_ON
  v_Color *= a_Color;
#endif
  v_UV = a_UV0;
  gl_Position = ObjectToClip(a_Position);
}
#endif
#ifdef FRAGMENT
in vec4 v_Color;
in vec2 v_UV;
layout(location = 0) out vec4 o_Color;
#ifdef _TEXTURE_ON
uniform sampler2D _MainTex;
#endif
void main() {
  vec4 c = v_Color;
#ifdef _TEXTURE_ON
  c *= texture(_MainTex, v_UV);
#endif
  o_Color = c;
}
#endif
