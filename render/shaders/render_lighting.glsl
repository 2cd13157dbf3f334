// Main light with its cascaded shadow map, per-object additional lights and the ambient term,
// shared by the scene's lit shaders. The keywords are the pipeline's global switches.
#ifdef FRAGMENT
uniform vec4 _MainLightPosition;  // directional: towards the light, w 0; else position, w 1
uniform vec4 _MainLightColor;
uniform vec4 _GlossyEnvironmentColor;

vec3 MainLightDirection(vec3 positionWS) {
  vec3 l = _MainLightPosition.xyz - positionWS * _MainLightPosition.w;
  return dot(l, l) > 0.0 ? normalize(l) : vec3(0.0, 1.0, 0.0);
}
vec3 Ambient(vec3 albedo) { return albedo * _GlossyEnvironmentColor.rgb; }

#ifdef _MAIN_LIGHT_SHADOWS
uniform mat4 _MainLightWorldToShadow[5];
uniform highp sampler2DShadow _MainLightShadowmapTexture;
uniform vec4 _MainLightShadowParams;  // x strength
uniform vec4 _MainLightShadowmapSize;  // z width: 0 until a shadow map was drawn
uniform vec4 _CascadeShadowSplitSpheres0;
uniform vec4 _CascadeShadowSplitSpheres1;
uniform vec4 _CascadeShadowSplitSpheres2;
uniform vec4 _CascadeShadowSplitSpheres3;
uniform vec4 _CascadeShadowSplitSphereRadii;  // squared
uniform vec4 _MainLightShadowOffset0;
uniform vec4 _MainLightShadowOffset1;
uniform vec4 _MainLightShadowOffset2;
uniform vec4 _MainLightShadowOffset3;

// The first cascade whose culling sphere holds p; 4 beyond them all (unused cascades have
// empty spheres).
int ShadowCascade(vec3 p) {
#ifdef _MAIN_LIGHT_SHADOWS_CASCADE
  vec3 d0 = p - _CascadeShadowSplitSpheres0.xyz;
  vec3 d1 = p - _CascadeShadowSplitSpheres1.xyz;
  vec3 d2 = p - _CascadeShadowSplitSpheres2.xyz;
  vec3 d3 = p - _CascadeShadowSplitSpheres3.xyz;
  if (dot(d0, d0) < _CascadeShadowSplitSphereRadii.x) return 0;
  if (dot(d1, d1) < _CascadeShadowSplitSphereRadii.y) return 1;
  if (dot(d2, d2) < _CascadeShadowSplitSphereRadii.z) return 2;
  if (dot(d3, d3) < _CascadeShadowSplitSphereRadii.w) return 3;
  return 4;
#else
  return 0;
#endif
}

// 1 lit, down to 1 - strength in full shadow.
float MainLightShadow(vec3 p) {
  if (_MainLightShadowmapSize.z <= 0.0) return 1.0;
  int cascade = ShadowCascade(p);
  if (cascade > 3) return 1.0;
  // Directional shadows are orthographic: no divide by w.
  vec3 coord = (_MainLightWorldToShadow[cascade] * vec4(p, 1.0)).xyz;
  if (coord.z <= 0.0 || coord.z >= 1.0) return 1.0;
#ifdef _SHADOWS_SOFT
  float att = 0.25 * (texture(_MainLightShadowmapTexture, coord + vec3(_MainLightShadowOffset0.xy, 0.0)) +
                      texture(_MainLightShadowmapTexture, coord + vec3(_MainLightShadowOffset1.xy, 0.0)) +
                      texture(_MainLightShadowmapTexture, coord + vec3(_MainLightShadowOffset2.xy, 0.0)) +
                      texture(_MainLightShadowmapTexture, coord + vec3(_MainLightShadowOffset3.xy, 0.0)));
#else
  float att = texture(_MainLightShadowmapTexture, coord);
#endif
  return mix(1.0, att, _MainLightShadowParams.x);
}
#else
float MainLightShadow(vec3 p) { return 1.0; }
#endif

#ifdef _ADDITIONAL_LIGHTS
uniform vec4 _AdditionalLightsPosition[8];  // directional: towards the light, w 0
uniform vec4 _AdditionalLightsColor[8];
uniform vec4 _AdditionalLightsAttenuation[8];  // x 1/range², y the fade, z and w the cone
uniform vec4 _AdditionalLightsSpotDir[8];
uniform vec4 engine_LightData;  // x: this object's light count
uniform vec4 engine_LightIndices0;
uniform vec4 engine_LightIndices1;

vec3 AdditionalLight(int i, vec3 p, vec3 n) {
  vec4 lp = _AdditionalLightsPosition[i];
  vec3 toLight = lp.xyz - p * lp.w;
  float d2 = max(dot(toLight, toLight), 1e-4);
  vec3 l = toLight * inversesqrt(d2);
  vec4 at = _AdditionalLightsAttenuation[i];
  // Inverse square, faded from where (1 - d²/range²) is 1/at.y (80 % of the range) to nothing at
  // the range; a directional light does not fade.
  float fade = clamp((1.0 - d2 * at.x) * at.y, 0.0, 1.0);
  float atten = lp.w > 0.0 ? fade / d2 : 1.0;
  float spot = clamp(dot(_AdditionalLightsSpotDir[i].xyz, -l) * at.z + at.w, 0.0, 1.0);
  return _AdditionalLightsColor[i].rgb * (max(dot(n, l), 0.0) * atten * spot * spot);
}

// The light this object's additional lights add, before the albedo.
vec3 AdditionalLights(vec3 p, vec3 n) {
  vec3 c = vec3(0.0);
  int count = int(engine_LightData.x);
  for (int k = 0; k < 8; ++k) {
    if (k >= count) break;
    int i = int(k < 4 ? engine_LightIndices0[k] : engine_LightIndices1[k - 4]);
    c += AdditionalLight(i, p, n);
  }
  return c;
}
#else
vec3 AdditionalLights(vec3 p, vec3 n) { return vec3(0.0); }
#endif
#endif
