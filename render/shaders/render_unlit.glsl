#include "gfx.glsl"
#ifdef VERTEX
out vec2 v_UV;
out vec4 v_Color;
void main() {
  v_UV = a_UV0;
  v_Color = a_Color;
  gl_Position = ObjectToClip(a_Position);
}
#endif
#ifdef FRAGMENT
uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform float _Cutoff;
in vec2 v_UV;
in vec4 v_Color;
layout(location = 0) out vec4 o_Color;
void main() {
  vec4 c = _BaseColor * v_Color * texture(_BaseMap, v_UV);
#ifdef _ALPHATEST_ON
  if (c.a < _Cutoff) discard;
#endif
  o_Color = c;
}
#endif
