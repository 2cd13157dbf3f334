#include "gfx.glsl"
#ifdef VERTEX
uniform float _OutlineWidth;
void main() {
  // Pushed out along the normal in world units; the front faces are culled, so the shell shows
  // only around the silhouette.
  vec3 p = ObjectToWorldPos(a_Position) + ObjectToWorldNormal(a_Normal) * _OutlineWidth;
  gl_Position = WorldToClip(p);
}
#endif
#ifdef FRAGMENT
uniform vec4 _OutlineColor;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = _OutlineColor; }
#endif
