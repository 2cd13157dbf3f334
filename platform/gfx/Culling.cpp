/*
 * Decides what a view can see and turns the answer into draw calls. RenderContext::Cull fills one
 * CullingData with the renderers inside the frustum, the shadow casters and the sorted lights;
 * CullingResults is a handle on that data, so copies of it share the light index map. The
 * ContextQueue functions read such data later, filter it by the settings in the ContextOp and hand
 * sub-mesh passes to detail::DrawMeshPass. Several buffers are static and reused, so these
 * functions must not run concurrently.
 */
#include "platform/gfx/Culling.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/SceneObject.h"

#include "platform/gfx/Light.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Trace.h"
#include "platform/gfx/internal/Context.h"
#include "platform/gfx/internal/Live.h"
#include "platform/gfx/internal/StableSort.h"

namespace gfx {

// Each world axis sums what the three local extents contribute, with absolute values so that
// opposite signs cannot cancel. A quarter turn about z takes extents (2, 1, 1) to (1, 2, 1). The
// matrix must be affine, because w is dropped.
Bounds Bounds::Transformed(const glm::mat4& m) const {
  glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.0f));
  glm::vec3 e(0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * extents[j];
  Bounds b;
  b.center = c;
  b.extents = e;
  return b;
}

namespace {

// Adds and subtracts matrix rows to get planes whose normals point inwards. This relies on GL clip
// space, where a visible point has x, y and z between -w and w.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  std::array<glm::vec4, 6> p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  // Unit normals make the plane equation yield world distances, which SphereInside compares with a
  // light's range.
  for (auto& q : p) q /= glm::length(glm::vec3(q));
  return p;
}

bool Inside(const std::array<glm::vec4, 6>& planes, const Bounds& b) {
  for (const auto& p : planes) {
    glm::vec3 n(p);
    // The box's reach along the normal; the box is rejected only when all of it lies behind one
    // plane. With normal (1, 0, 0), w = 10 and a centre at x = -12, an extent of 1 gives -12 + 10
    // + 1 = -1 and fails, while an extent of 3 gives 1 and passes.
    float r = glm::dot(glm::abs(n), b.extents);
    if (glm::dot(n, b.center) + p.w + r < 0.0f) return false;
  }
  return true;
}

bool SphereInside(const std::array<glm::vec4, 6>& planes, glm::vec3 c, float r) {
  for (const auto& p : planes)
    if (glm::dot(glm::vec3(p), c) + p.w + r < 0.0f) return false;
  return true;
}

glm::vec3 Forward(const glm::mat4& m) {
  return glm::normalize(glm::vec3(m[2]));
}

}  // namespace

// The frustum comes from params.cullingMatrix and distances from params.cameraPosition. The camera
// may be null; it only supplies the pose and lens that the shadow cascades need later.
CullingResults RenderContext::Cull(const ScriptableCullingParameters& params) {
  CullingData* d = queue_->NewCulling();
  d->parameters = params;
  if (Camera* cam = params.camera) {
    d->cameraToWorld = cam->cameraToWorldMatrix();
    d->nearPlane = cam->nearClipPlane();
    d->fieldOfView = cam->fieldOfView();
    d->aspect = cam->aspect();
    d->orthographic = cam->orthographic();
    d->orthoSize = cam->orthographicSize();
  }
  const auto planes = FrustumPlanes(params.cullingMatrix);
  int order = 0;
  for (MeshRenderer* r : detail::Live<MeshRenderer>::all()) {
    if (!r->isActiveAndEnabled()) continue;
    // Counted before the mesh check. Sort falls back on this number when the keys of two renderers
    // tie.
    ++order;
    Mesh* mesh = r->mesh();
    if (!Alive(mesh)) continue;
    VisibleRenderer v;
    v.renderer = r;
    v.localToWorld = r->localToWorldMatrix();
    v.bounds = mesh->bounds().Transformed(v.localToWorld);
    v.layer = r->layer();
    v.order = order;
    v.distance = glm::length(v.bounds.center - params.cameraPosition);
    // Casters are kept before the mask and frustum tests, because an object out of view can still
    // throw a shadow into it.
    if (r->shadowCastingMode != ShadowCastingMode::Off) d->casters.push_back(v);
    if (!(params.cullingMask & (1 << (v.layer & 31)))) continue;
    if (r->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
    if (Inside(planes, v.bounds)) d->renderers.push_back(std::move(v));
  }
  // Directional lights first (in creation order), then the others nearest first. The key's
  // creation index makes the order total, so std::sort keeps equal keys in creation order
  // without the scratch buffer std::stable_sort allocates.
  struct Candidate {
    float key;
    int index;
    Light* light;
  };
  static std::vector<Candidate> lights;  // reused: no allocation per cull once grown
  lights.clear();
  for (Light* l : Light::allLights()) {
    glm::mat4 m = l->transform().localToWorldMatrix();
    glm::vec3 pos(m[3]);
    if (l->type != LightType::Directional && !SphereInside(planes, pos, l->range)) continue;
    float key =
        l->type == LightType::Directional ? -1.0f : glm::length(pos - params.cameraPosition);
    lights.push_back({key, static_cast<int>(lights.size()), l});
  }
  std::sort(lights.begin(), lights.end(), [](const Candidate& a, const Candidate& b) {
    return a.key != b.key ? a.key < b.key : a.index < b.index;
  });
  // Cutting after the sort drops the farthest lights: with a maximum of 8, 2 directional and 10
  // local lights leave both directional ones and the 6 nearest. A negative maximum means no limit.
  if (static_cast<int>(lights.size()) > params.maximumVisibleLights &&
      params.maximumVisibleLights >= 0)
    lights.resize(params.maximumVisibleLights);
  for (const Candidate& candidate : lights) {
    Light* l = candidate.light;
    VisibleLight v;
    v.lightType = l->type;
    v.finalColor = glm::vec4(glm::vec3(l->color) * l->intensity, 1.0f);
    v.localToWorldMatrix = l->transform().localToWorldMatrix();
    // Directional axes must be unit length whatever the scale.
    for (int i = 0; i < 3; ++i)
      v.localToWorldMatrix[i] = glm::vec4(glm::normalize(glm::vec3(v.localToWorldMatrix[i])), 0);
    v.range = l->range;
    v.spotAngle = l->spotAngle;
    v.light = l;
    d->lights.push_back(v);
  }
  // The map starts as the identity; SetLightIndexMap may replace it before objects are drawn.
  d->lightIndexMap.resize(d->lights.size());
  for (std::size_t i = 0; i < d->lights.size(); ++i) d->lightIndexMap[i] = static_cast<int>(i);
  return CullingResults(d);
}

const std::vector<VisibleLight>& CullingResults::visibleLights() const {
  static const std::vector<VisibleLight> none;
  return data_ ? data_->lights : none;
}

int CullingResults::visibleRendererCount() const {
  return data_ ? static_cast<int>(data_->renderers.size()) : 0;
}

int CullingResults::visibleRendererCount(int layerMask) const {
  if (!data_) return 0;
  int count = 0;
  for (const auto& r : data_->renderers)
    if (layerMask & (1 << (r.layer & 31))) ++count;
  return count;
}

std::vector<int> CullingResults::GetLightIndexMap() const {
  return data_ ? data_->lightIndexMap : std::vector<int>{};
}

void CullingResults::GetLightIndexMap(std::vector<int>& out) const {
  if (data_)
    out.assign(data_->lightIndexMap.begin(), data_->lightIndexMap.end());
  else
    out.clear();
}

// The map may be shorter than the light list: LightsFor uses a light's own index past the end of
// the map.
void CullingResults::SetLightIndexMap(std::span<const int> map) {
  if (data_) data_->lightIndexMap.assign(map.begin(), map.end());
}

// Considers casters in view or not, as long as the light's mask admits them. When it returns
// false, *out is left as it was; out may be null.
bool CullingResults::GetShadowCasterBounds(int lightIndex, Bounds* out) const {
  if (!data_ || lightIndex < 0 || lightIndex >= static_cast<int>(data_->lights.size()))
    return false;
  const VisibleLight& l = data_->lights[lightIndex];
  bool any = false;
  Bounds b;
  for (const auto& c : data_->casters) {
    if (l.light && !(l.light->cullingMask & (1 << (c.layer & 31)))) continue;
    // The first caster replaces the default box instead of growing it, so the default never widens
    // the result.
    if (!any)
      b = c.bounds, any = true;
    else
      b.Encapsulate(c.bounds);
  }
  if (any && out) *out = b;
  return any;
}

// Wraps a sphere around the camera's slice for this cascade and fits an orthographic light view to
// it. view and projection must not be null, split may be; on false none of them is written.
bool CullingResults::ComputeDirectionalShadowMatricesAndCullingPrimitives(
    int lightIndex, int splitIndex, int splitCount, glm::vec3 splitRatio, int resolution,
    float nearPlaneOffset, glm::mat4* view, glm::mat4* projection, ShadowSplitData* split) const {
  if (!data_ || lightIndex < 0 || lightIndex >= static_cast<int>(data_->lights.size()))
    return false;
  const VisibleLight& light = data_->lights[lightIndex];
  const float distance = data_->parameters.shadowDistance;
  if (light.lightType != LightType::Directional || distance <= 0.0f || splitCount < 1 ||
      splitIndex < 0 || splitIndex >= splitCount || resolution <= 0)
    return false;
  // Cascade k covers [end(k-1), end(k)] of the shadow distance; the last ends at the distance.
  auto end = [&](int k) {
    // With 4 splits, ratios (0.1, 0.25, 0.5) and a distance of 100 the ends are 10, 25, 50 and
    // 100, so split 1 runs from 10 to 25.
    if (k >= splitCount - 1) return distance;
    return splitRatio[std::min(k, 2)] * distance;
  };
  float zNear = splitIndex == 0 ? data_->nearPlane : end(splitIndex - 1);
  float zFar = end(splitIndex);
  // Corners of the camera slice in world space.
  glm::vec3 corners[8];
  const glm::mat4& c2w = data_->cameraToWorld;  // GL-style: the camera looks down -Z
  for (int i = 0; i < 8; ++i) {
    float z = (i & 4) ? zFar : zNear;
    // Half the slice's height at depth z: constant for an orthographic camera, growing with z in
    // perspective. A 60 degree field of view at z = 10 gives 10 * tan(30°) = 5.77.
    float hy = data_->orthographic ? data_->orthoSize
                                   : z * std::tan(glm::radians(data_->fieldOfView) * 0.5f);
    float hx = hy * data_->aspect;
    glm::vec3 p((i & 1) ? hx : -hx, (i & 2) ? hy : -hy, -z);
    corners[i] = glm::vec3(c2w * glm::vec4(p, 1.0f));
  }
  glm::vec3 center(0.0f);
  for (auto& p : corners) center += p / 8.0f;
  float radius = 0.0f;
  for (auto& p : corners) radius = std::max(radius, glm::length(p - center));
  // Rounding up to a sixteenth absorbs small float differences, which would otherwise change the
  // texel size between frames: 7.43 becomes 7.4375.
  radius = std::ceil(radius * 16.0f) / 16.0f;
  // Light space: forward is the light direction; snap the centre to shadow-map texels so the
  // map does not shimmer while the camera moves.
  glm::vec3 dir = Forward(light.localToWorldMatrix);
  // For a light pointing almost straight up or down, the cross product with the y axis would be
  // close to zero, so z serves as up.
  glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::vec3 right = glm::normalize(glm::cross(up, dir));
  up = glm::cross(dir, right);
  // The map spans 2 * radius, so a radius of 8 at a resolution of 1024 makes a texel 0.015625
  // units wide.
  float texel = 2.0f * radius / static_cast<float>(resolution);
  float cx = std::floor(glm::dot(center, right) / texel) * texel;
  float cy = std::floor(glm::dot(center, up) / texel) * texel;
  center = right * cx + up * cy + dir * glm::dot(center, dir);
  // Back off far enough to include every caster in front of the slice.
  float back = radius;
  Bounds casters;
  if (GetShadowCasterBounds(lightIndex, &casters)) {
    for (int i = 0; i < 8; ++i) {
      glm::vec3 corner =
          casters.center +
          casters.extents * glm::vec3((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
      // The dot product is how far the corner lies from the centre towards the light; corners on
      // the far side come out negative and change nothing.
      back = std::max(back, -glm::dot(corner - center, dir));
    }
  }
  back += nearPlaneOffset;
  // The projection starts at depth 0 at the eye and ends at back + radius, the far side of the
  // sphere.
  glm::vec3 eye = center - dir * back;
  glm::mat4 lightToWorld(glm::vec4(right, 0), glm::vec4(up, 0), glm::vec4(-dir, 0),
                         glm::vec4(eye, 1));
  *view = glm::inverse(lightToWorld);
  *projection = glm::ortho(-radius, radius, -radius, radius, 0.0f, back + radius);
  if (split) {
    *split = ShadowSplitData();
    split->cullingSphere = glm::vec4(center, radius);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
namespace {

// One pass of one sub-mesh to draw, with its sort keys copied in (sorting chases no pointers).
struct DrawItem {
  // Points into the culling data's renderers list, so an item must not outlive it.
  const VisibleRenderer* r;
  Material* material;
  int submesh;
  int pass;
  int tag;
  int queue;
  int sortingLayer;
  int sortingOrder;
  int materialId;
  float distance;
};

// With fewer materials than sub-meshes the last one is repeated: sub-mesh 3 of a renderer with two
// materials uses index 1.
Material* MaterialFor(MeshRenderer* r, int submesh) {
  const auto& mats = r->materials();
  if (mats.empty()) return nullptr;
  return mats[std::min<std::size_t>(submesh, mats.size() - 1)].get();
}

void Sort(std::vector<DrawItem>& items, SortingCriteria c) {
  const bool layer = HasFlag(c, SortingCriteria::SortingLayer);
  const bool queue = HasFlag(c, SortingCriteria::RenderQueue);
  const bool backToFront = HasFlag(c, SortingCriteria::BackToFront);
  const bool frontToBack = HasFlag(c, SortingCriteria::QuantizedFrontToBack);
  const bool state = HasFlag(c, SortingCriteria::OptimizeStateChanges);
  static std::vector<DrawItem> scratch;  // the merge buffer, kept between calls
  detail::StableSort(items, scratch, [=](const DrawItem& a, const DrawItem& b) {
    if (layer) {
      if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
      if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    }
    if (queue && a.queue != b.queue) return a.queue < b.queue;
    // Distance and order belong to the renderer, so items of the same renderer go straight to
    // sub-mesh and tag slot.
    if (a.r != b.r) {
      if (backToFront && a.distance != b.distance) return a.distance > b.distance;
      if (frontToBack && a.distance != b.distance) return a.distance < b.distance;
      if (state && a.materialId != b.materialId) return a.materialId < b.materialId;
      return a.r->order < b.r->order;
    }
    if (a.submesh != b.submesh) return a.submesh < b.submesh;
    return a.tag < b.tag;
  });
}

// Additional lights of one object, as per-object light indices through the index map.
// The main light of the drawing settings is lit separately and never in the object's list.
ObjectLights LightsFor(const CullingData& d, const VisibleRenderer& r, int mainLight) {
  ObjectLights out;
  // Stops at 8 entries. Cull puts directional lights first and then the nearest to the camera, so
  // those come first here too.
  for (std::size_t j = 0; j < d.lights.size() && out.count < 8; ++j) {
    // A map of {-1, 0, 1} leaves light 0 out and lists lights 1 and 2 as 0 and 1.
    int mapped = j < d.lightIndexMap.size() ? d.lightIndexMap[j] : static_cast<int>(j);
    if (mapped < 0 || static_cast<int>(j) == mainLight) continue;
    const VisibleLight& l = d.lights[j];
    if (l.lightType != LightType::Directional) {
      glm::vec3 pos(l.localToWorldMatrix[3]);
      // The point of the box closest to the light, or the light's own position when it is inside.
      // A light at x = 5 beside a box ending at x = 1 is 4 away, so a range of 3 skips it.
      glm::vec3 nearest = glm::clamp(pos, r.bounds.min(), r.bounds.max());
      if (glm::length(nearest - pos) > l.range) continue;
    }
    out.indices[out.count++] = static_cast<float>(mapped);
  }
  return out;
}

}  // namespace

void ContextQueue::RunDrawRenderers(const ContextOp& op) {
  const CullingData& d = *op.culling;
  const DrawingSettings& ds = op.drawing;
  const FilteringSettings& fs = op.filtering;
  static std::vector<DrawItem> items;  // reused: no allocation per call once grown
  items.clear();
  for (const VisibleRenderer& v : d.renderers) {
    MeshRenderer* r = v.renderer.get();
    if (!r || !Alive(r->mesh())) continue;
    if (!(fs.layerMask & (1 << (v.layer & 31)))) continue;
    if (!(fs.renderingLayerMask & r->renderingLayerMask)) continue;
    for (int sm = 0; sm < r->mesh()->subMeshCount(); ++sm) {
      Material* m = MaterialFor(r, sm);
      if (!Alive(m) || !m->shader()) continue;
      int queue = m->renderQueue();
      if (!fs.renderQueueRange.Contains(queue)) continue;
      for (int t = 0; t < DrawingSettings::kMaxShaderPasses; ++t) {
        ShaderTagId tag = ds.shaderPasses[t];
        if (!tag.id) continue;
        int pass = m->shader()->FindPass(tag);
        if (pass < 0) continue;
        // An override changes what is drawn, not what is chosen: the object's own material must
        // still have the tagged pass and a queue in range.
        Material* drawn = ds.overrideMaterial ? ds.overrideMaterial : m;
        items.push_back({&v, drawn, sm, ds.overrideMaterial ? ds.overrideMaterialPassIndex : pass,
                         t, queue, r->sortingLayer, r->sortingOrder, drawn->GetInstanceID(),
                         v.distance});
      }
    }
  }
  Sort(items, ds.sortingSettings.criteria);
  const bool lights = HasFlag(ds.perObjectData, PerObjectData::LightIndices) ||
                      HasFlag(ds.perObjectData, PerObjectData::LightData);
  for (const DrawItem& it : items) {
    MeshRenderer* r = it.r->renderer.get();
    ObjectLights ol;
    if (lights) ol = LightsFor(d, *it.r, ds.mainLightIndex);
    const std::string& name = r->sceneObject()->name();
    detail::DrawMeshPass(r->mesh(), it.submesh, it.r->localToWorld, it.material, it.pass, nullptr,
                         lights ? &ol : nullptr, name.c_str());
  }
}

void ContextQueue::RunDrawShadows(const ContextOp& op) {
  const CullingData& d = *op.culling;
  const int li = op.shadows.lightIndex;
  if (li < 0 || li >= static_cast<int>(d.lights.size())) return;
  if (Trace::enabled()) Trace::Record(TraceKind::Shadows, std::to_string(li));
  static const ShaderTagId caster("ShadowCaster");
  const VisibleLight& light = d.lights[li];
  const glm::vec4 sphere = op.shadows.splitData.cullingSphere;
  for (const VisibleRenderer& v : d.casters) {
    MeshRenderer* r = v.renderer.get();
    if (!r || !Alive(r->mesh())) continue;
    if (light.light && !(light.light->cullingMask & (1 << (v.layer & 31)))) continue;
    // A radius of 0, the default, turns this test off.
    if (sphere.w > 0.0f) {
      // Casters may lie anywhere towards the light; test only sideways distance.
      glm::vec3 dir = glm::normalize(glm::vec3(light.localToWorldMatrix[2]));
      glm::vec3 off = v.bounds.center - glm::vec3(sphere);
      glm::vec3 side = off - dir * glm::dot(off, dir);
      if (glm::length(side) > sphere.w + glm::length(v.bounds.extents)) continue;
      // A caster wholly past the sphere, seen from the light, cannot shade the slice.
      if (glm::dot(off, dir) > sphere.w + glm::length(v.bounds.extents)) continue;
    }
    for (int sm = 0; sm < r->mesh()->subMeshCount(); ++sm) {
      Material* m = MaterialFor(r, sm);
      if (!Alive(m) || !m->shader()) continue;
      int pass = m->shader()->FindPass(caster);
      if (pass >= 0)
        detail::DrawMeshPass(r->mesh(), sm, v.localToWorld, m, pass, nullptr, nullptr,
                             r->sceneObject()->name().c_str());
    }
  }
}

void ContextQueue::RunSkybox(const ContextOp& op) {
  Material* sky = RenderSettings::skybox();
  Camera* cam = op.camera.get();
  if (!Alive(sky) || !cam || !sky->shader()) return;
  if (Trace::enabled()) Trace::Record(TraceKind::Skybox, sky->name());
  // The sky shader places the quad on the far plane and reads engine_MatrixInvVP for rays.
  detail::SetMatrixGlobals(cam->worldToCameraMatrix(),
                           detail::DeviceProjection(cam->projectionMatrix()));
  detail::DrawMeshPass(detail::FullscreenMesh(), 0, glm::mat4(1.0f), sky, 0, nullptr, nullptr,
                       "skybox");
  // Puts back the matrices of the current execution state, so later draws do not use the sky
  // camera's.
  detail::SetMatrixGlobals(exec.view, detail::DeviceProjection(exec.projection));
}

}  // namespace gfx
