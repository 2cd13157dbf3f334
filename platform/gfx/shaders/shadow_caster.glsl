#include "gfx.glsl"
#ifdef VERTEX
uniform vec4 _ShadowBias;      // x depth bias, y normal bias
uniform vec4 _LightDirection;  // towards the light
void main() {
  vec3 p = ObjectToWorldPos(a_Position);
  vec3 n = ObjectToWorldNormal(a_Normal);
  // No light direction set: no bias (normalising zero would lose the vertex).
  if (dot(_LightDirection.xyz, _LightDirection.xyz) > 0.0) {
    vec3 l = normalize(_LightDirection.xyz);
    p += l * _ShadowBias.x;
    p += n * (1.0 - clamp(dot(l, n), 0.0, 1.0)) * _ShadowBias.y;
  }
  gl_Position = WorldToClip(p);
}
#endif
#ifdef FRAGMENT
void main() {}
#endif
