// The quads come in world units relative to a point just before the camera; the normals carry
// the source's world position, which this program does not need.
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
uniform sampler2D _MainTex;
in vec2 v_UV;
in vec4 v_Color;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV) * v_Color; }
#endif
