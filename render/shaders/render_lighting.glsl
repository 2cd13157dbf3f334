// Main-light and ambient terms shared by the scene's lit shaders.
#ifdef FRAGMENT
uniform vec4 _MainLightPosition;  // directional: towards the light, w 0; else position, w 1
uniform vec4 _MainLightColor;
uniform vec4 _GlossyEnvironmentColor;

vec3 MainLightDirection(vec3 positionWS) {
  vec3 l = _MainLightPosition.xyz - positionWS * _MainLightPosition.w;
  return dot(l, l) > 0.0 ? normalize(l) : vec3(0.0, 1.0, 0.0);
}
vec3 Ambient(vec3 albedo) { return albedo * _GlossyEnvironmentColor.rgb; }
#endif
