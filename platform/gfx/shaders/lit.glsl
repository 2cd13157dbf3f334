#include "lit_surface.glsl"
#ifdef FRAGMENT
uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform float _Smoothness;
uniform vec4 _MainLightPosition;  // directional: direction towards the light, w 0
uniform vec4 _MainLightColor;
uniform vec4 _GlossyEnvironmentColor;

#ifdef _MAIN_LIGHT_SHADOWS
uniform mat4 _MainLightWorldToShadow[5];
uniform highp sampler2DShadow _MainLightShadowmapTexture;
uniform vec4 _MainLightShadowParams;  // x strength
uniform vec4 _CascadeShadowSplitSpheres0;
uniform vec4 _CascadeShadowSplitSpheres1;
uniform vec4 _CascadeShadowSplitSphereRadii;
uniform vec4 _MainLightShadowOffset0;
uniform vec4 _MainLightShadowOffset1;
uniform vec4 _MainLightShadowOffset2;
uniform vec4 _MainLightShadowOffset3;

float MainLightShadow(vec3 p) {
  int cascade = 0;
#ifdef _MAIN_LIGHT_SHADOWS_CASCADE
  vec3 d0 = p - _CascadeShadowSplitSpheres0.xyz;
  vec3 d1 = p - _CascadeShadowSplitSpheres1.xyz;
  if (dot(d0, d0) >= _CascadeShadowSplitSphereRadii.x) cascade = 1;
  if (cascade == 1 && dot(d1, d1) >= _CascadeShadowSplitSphereRadii.y) return 1.0;
#endif
  vec4 c = _MainLightWorldToShadow[cascade] * vec4(p, 1.0);
  vec3 coord = c.xyz / c.w;
  if (coord.z <= 0.0 || coord.z >= 1.0) return 1.0;
#ifdef _SHADOWS_SOFT
  float a = texture(_MainLightShadowmapTexture, coord + vec3(_MainLightShadowOffset0.xy, 0.0));
  a += texture(_MainLightShadowmapTexture, coord + vec3(_MainLightShadowOffset1.xy, 0.0));
  a += texture(_MainLightShadowmapTexture, coord + vec3(_MainLightShadowOffset2.xy, 0.0));
  a += texture(_MainLightShadowmapTexture, coord + vec3(_MainLightShadowOffset3.xy, 0.0));
  float att = a * 0.25;
#else
  float att = texture(_MainLightShadowmapTexture, coord);
#endif
  return mix(1.0, att, _MainLightShadowParams.x);
}
#endif

#ifdef _ADDITIONAL_LIGHTS
uniform vec4 _AdditionalLightsPosition[8];
uniform vec4 _AdditionalLightsColor[8];
uniform vec4 _AdditionalLightsAttenuation[8];
uniform vec4 _AdditionalLightsSpotDir[8];
uniform vec4 engine_LightData;
uniform vec4 engine_LightIndices0;
uniform vec4 engine_LightIndices1;

vec3 AdditionalLight(int i, vec3 p, vec3 n, vec3 albedo) {
  vec4 lp = _AdditionalLightsPosition[i];
  vec3 toLight = lp.xyz - p * lp.w;
  float d2 = max(dot(toLight, toLight), 1e-4);
  vec3 l = toLight * inversesqrt(d2);
  vec4 at = _AdditionalLightsAttenuation[i];
  float f = d2 * at.x;
  float smoothF = clamp(1.0 - f * f, 0.0, 1.0);
  float atten = lp.w > 0.0 ? smoothF * smoothF / d2 : 1.0;
  float spot = clamp(dot(_AdditionalLightsSpotDir[i].xyz, -l) * at.z + at.w, 0.0, 1.0);
  atten *= spot * spot;
  return albedo * _AdditionalLightsColor[i].rgb * max(dot(n, l), 0.0) * atten;
}
#endif

void main() {
  vec4 base = _BaseColor * texture(_BaseMap, v_UV);
  vec3 n = normalize(v_NormalWS);
  vec3 l = normalize(_MainLightPosition.xyz);
  float shadow = 1.0;
#ifdef _MAIN_LIGHT_SHADOWS
  shadow = MainLightShadow(v_PositionWS);
#endif
  vec3 v = normalize(_WorldSpaceCameraPos.xyz - v_PositionWS);
  vec3 h = normalize(l + v);
  float ndl = max(dot(n, l), 0.0);
  float specular = pow(max(dot(n, h), 0.0), mix(8.0, 128.0, _Smoothness)) * _Smoothness * 0.5;
  vec3 c = base.rgb * _GlossyEnvironmentColor.rgb;
  c += (base.rgb * ndl + specular * ndl) * _MainLightColor.rgb * shadow;
#ifdef _ADDITIONAL_LIGHTS
  int count = int(engine_LightData.x);
  for (int k = 0; k < 8; ++k) {
    if (k >= count) break;
    int i = int(k < 4 ? engine_LightIndices0[k] : engine_LightIndices1[k - 4]);
    c += AdditionalLight(i, v_PositionWS, n, base.rgb);
  }
#endif
  o_Color = vec4(c, base.a);
}
#endif
