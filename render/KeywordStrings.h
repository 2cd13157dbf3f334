/*
 * Keeps the text of shader properties, shader keywords and layer names in one place, so that the
 * passes and the id table cannot drift apart in spelling. Property names become integers through
 * PropertyToID and layer names through NameToLayer, while keywords are handed over as text.
 */
#pragma once

// The strings of the pipeline's shader interface. The built-in shaders and the loaded game code
// are written against these exact values, so they must never change.
namespace render {

// Every entry is a compile-time pointer to a string literal. It needs no run-time initialisation,
// so other static initialisers may use it, and nobody has to free it.
struct KeywordStrings {
  static constexpr const char* TQRenderer = "TQRenderer";
  static constexpr const char* _UISceneLut = "_UISceneLut";
  // The colour-adjust pass gives this name to its lookup texture.
  static constexpr const char* _InternalLut = "_InternalLut";
  static constexpr const char* _ColorTarget0 = "_ColorTarget0";
  static constexpr const char* _ColorTarget1 = "_ColorTarget1";
  static constexpr const char* _ColorTarget2 = "_ColorTarget2";
  static constexpr const char* _BackupTarget = "_BackupTarget";
  static constexpr const char* _UITarget = "_UITarget";
  static constexpr const char* _UIDepthTarget = "_UIDepthTarget";
  static constexpr const char* _DepthTarget = "_DepthTarget";
  static constexpr const char* _CameraOpaqueTexture = "_CameraOpaqueTexture";
  static constexpr const char* _CameraDepthTexture = "_CameraDepthTexture";
  static constexpr const char* _CharacterShadowMap = "_CharacterShadowMap";
  static constexpr const char* _CharacterShadowMapSize = "_CharacterShadowMapSize";
  static constexpr const char* _CharacterShadowLightDir = "_CharacterShadowLightDir";
  static constexpr const char* _WorldToCharacterLight = "_WorldToCharacterLight";
  // Serves twice in the main light pass: as the name of the texture and as the global property it
  // is unbound from on release.
  static constexpr const char* _MainLightShadowmapTexture = "_MainLightShadowmapTexture";
  static constexpr const char* _BlitTex = "_BlitTex";
  static constexpr const char* ShadowCaster = "ShadowCaster";
  static constexpr const char* CharacterShadowCaster = "CharacterShadowCaster";
  static constexpr const char* ForwardLit = "ForwardLit";
  static constexpr const char* DefaultUnlit = "DefaultUnlit";
  static constexpr const char* ToonOutline = "ToonOutline";
  static constexpr const char* Always = "Always";
  // UI, HUD, Particle and Water are layer names. KeywordIds turns them into masks, and a name the
  // engine does not know ends up as bit 31.
  static constexpr const char* UI = "UI";
  static constexpr const char* HUD = "HUD";
  static constexpr const char* Particle = "Particle";
  static constexpr const char* Water = "Water";
  // Set on the table builder's material, not globally.
  static constexpr const char* _TONEMAP_ACES = "_TONEMAP_ACES";
  // From here on many constants differ from their text, so searching the shaders needs the quoted
  // value. The main light pass enables the cascade and soft keywords only together with this one.
  static constexpr const char* MainLightShadows = "_MAIN_LIGHT_SHADOWS";
  static constexpr const char* MainLightShadowCascades = "_MAIN_LIGHT_SHADOWS_CASCADE";
  static constexpr const char* SoftShadows = "_SHADOWS_SOFT";
  static constexpr const char* _CharacterShadowOn = "_CHARACTER_SHADOW_ON";
  // Switched off by the main light pass when real-time additional lights are disabled.
  static constexpr const char* AdditionalLightsPixel = "_ADDITIONAL_LIGHTS";
  // The bias and the light direction are set again for every cascade drawn, before its casters.
  static constexpr const char* _ShadowBias = "_ShadowBias";
  static constexpr const char* _LightDirection = "_LightDirection";
  // The four effect keywords starting here have no leading underscore, unlike _FXAA below.
  // Keywords are matched by their exact text, so the difference must stay.
  static constexpr const char* BLOOM_ENABLE = "BLOOM_ENABLE";
  static constexpr const char* COLORGRADING_ENABLE = "COLORGRADING_ENABLE";
  static constexpr const char* SUNSHAFT_ENABLE = "SUNSHAFT_ENABLE";
  static constexpr const char* RADIALBLUR_ENABLE = "RADIALBLUR_ENABLE";
  static constexpr const char* _FXAA = "_FXAA";
  static constexpr const char* FXAA3_HIGH = "FXAA3_HIGH";
  static constexpr const char* _LINEARTOSRGB = "_LINEARTOSRGB";
  static constexpr const char* DepthNoMsaa = "_DEPTH_NO_MSAA";
  static constexpr const char* DepthMsaa2 = "_DEPTH_MSAA_2";
  static constexpr const char* DepthMsaa4 = "_DEPTH_MSAA_4";
  static constexpr const char* _UseCharacterLight = "_USE_CHARACTERLIGHT";
  static constexpr const char* _CharacterRimLightDir = "_CharacterRimLightDir";
  static constexpr const char* _CharacterRimIntensity = "_CharacterRimIntensity";
  static constexpr const char* _CharacterOutLineDis = "_CharacterOutLineDis";
  static constexpr const char* _HalfColorRTSize = "_HalfColorRTSize";
  static constexpr const char* DiyCloud = "DiyCloud";
  static constexpr const char* _UISCENE_LUT_ENABLE = "_UISCENE_LUT_ENABLE";

  // The keyword the depth copy uses to tell shaders it is missing or only 16 bits deep. Not an
  // entry of the table above: its users spell it out.
  static constexpr const char* LOW_PRECISION_RT = "LOW_PRECISION_RT";
};

}  // namespace render
