/*
 * Turns a camera's lens settings and transform into view and projection matrices, and maps points
 * between world and screen with them. The pixel viewport comes first: it sets the aspect ratio,
 * which shapes the projection, and both conversions and culling build on the result. Matrices are
 * computed anew on each call, so a changed setting takes effect at once. Constructors and
 * destructor keep a shared list of live cameras, from which the main camera and the depth-sorted
 * list of active ones are picked.
 */
#include "platform/gfx/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/SceneObject.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Drawing.h"
#include "platform/gfx/internal/Live.h"

namespace gfx {

using Cameras = detail::Live<Camera>;

Camera::Camera() {
  Cameras::Add(this);
}
// Written out because a copy must also enter the live list. A new field has to be added here by
// hand or copies will lose it. The main mark is copied too, so two cameras can carry it, and
// main() then returns the first active one in the list.
Camera::Camera(const Camera& o)
    : engine::Component(o),
      depth_(o.depth_),
      cullingMask_(o.cullingMask_),
      clearFlags_(o.clearFlags_),
      background_(o.background_),
      target_(o.target_),
      type_(o.type_),
      hideFlags_(o.hideFlags_),
      rect_(o.rect_),
      fov_(o.fov_),
      ortho_(o.ortho_),
      orthoSize_(o.orthoSize_),
      near_(o.near_),
      far_(o.far_),
      main_(o.main_),
      customView_(o.customView_),
      customProjection_(o.customProjection_) {
  Cameras::Add(this);
}
Camera::~Camera() {
  Cameras::Remove(this);
}

Rect Camera::pixelRect() const {
  RenderTexture* t = targetTexture();
  float w = static_cast<float>(t ? t->width() : Device::screenWidth());
  float h = static_cast<float>(t ? t->height() : Device::screenHeight());
  Rect r = rect_;
  // The edges are clamped, not the size, so a viewport hanging over the border is cut off and not
  // shifted. With x = -0.25 and width = 1 on an 800 pixel target, it covers pixels 0 to 600.
  float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
  float x1 = std::clamp(r.x + r.width, 0.0f, 1.0f), y1 = std::clamp(r.y + r.height, 0.0f, 1.0f);
  return Rect{x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

float Camera::aspect() const {
  Rect r = pixelRect();
  // A viewport of no height counts as square, which avoids a division by zero.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

glm::mat4 Camera::worldToCameraMatrix() const {
  if (customView_) return *customView_;
  // Without a scene object the camera sits at the origin, and only the flip of Z is left.
  if (!sceneObject()) return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
  const auto& t = transform();
  // Only position and rotation go in, so scaling the object does not distort the view.
  glm::mat4 camToWorld =
      glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // The camera looks along +Z in the world; GL view space looks down -Z.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
  if (customProjection_) return *customProjection_;
  float a = aspect();
  if (ortho_)
    return glm::ortho(-orthoSize_ * a, orthoSize_ * a, -orthoSize_, orthoSize_, near_, far_);
  return glm::perspective(glm::radians(fov_), a, near_, far_);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
  glm::vec4 clip = projectionMatrix() * view;
  // In perspective, w is zero for a point in the plane of the camera itself, which has no place on
  // the screen.
  if (clip.w == 0) return glm::vec3(0.0f);
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  Rect r = pixelRect();
  return {r.x + (ndc.x * 0.5f + 0.5f) * r.width, r.y + (ndc.y * 0.5f + 0.5f) * r.height, -view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  Rect r = pixelRect();
  // Undoes the mapping in WorldToScreenPoint: on an 800 pixel wide viewport starting at 0, pixel
  // 400 gives 0 and pixel 800 gives 1.
  float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2.0f - 1.0f : 0.0f;
  float ny = r.height > 0 ? (screen.y - r.y) / r.height * 2.0f - 1.0f : 0.0f;
  glm::mat4 invP = glm::inverse(projectionMatrix());
  // A view-space point at distance z along the ray through the pixel.
  glm::vec4 p = invP * glm::vec4(nx, ny, -1.0f, 1.0f);
  glm::vec3 v = glm::vec3(p) / p.w;
  glm::vec3 atZ;
  if (ortho_) {
    // Orthographic rays run parallel, so x and y are the same at any depth.
    atZ = glm::vec3(v.x, v.y, -screen.z);
  } else {
    // The unprojected point lies on the near plane, and scaling it slides it along the ray from
    // the eye. With near = 0.3 and a wanted distance of 3, the factor is 10.
    atZ = v * (screen.z / -v.z);
  }
  return glm::vec3(cameraToWorldMatrix() * glm::vec4(atZ, 1.0f));
}

void Camera::ScreenPointToRay(const glm::vec2& screen, glm::vec3* origin, glm::vec3* dir) const {
  // The ray starts on the near plane, not at the eye. The second point one unit deeper gives the
  // direction, which works for both kinds of projection.
  glm::vec3 a = ScreenToWorldPoint(glm::vec3(screen, near_));
  glm::vec3 b = ScreenToWorldPoint(glm::vec3(screen, near_ + 1.0f));
  *origin = a;
  *dir = glm::normalize(b - a);
}

// The stereo flag is ignored. On failure `out` is left untouched.
bool Camera::TryGetCullingParameters(bool, ScriptableCullingParameters* out) const {
  Rect r = pixelRect();
  if (r.width <= 0 || r.height <= 0) return false;
  *out = ScriptableCullingParameters();
  out->camera = const_cast<Camera*>(this);
  out->cullingMask = cullingMask_;
  out->isOrthographic = ortho_;
  out->cameraPosition = glm::vec3(cameraToWorldMatrix()[3]);
  out->cullingMatrix = projectionMatrix() * worldToCameraMatrix();
  return true;
}

Camera* Camera::main() {
  for (Camera* c : Cameras::all())
    if (c->main_ && c->isActiveAndEnabled()) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
  static auto* cameras = new std::vector<Camera*>();  // outlives static teardown, as Live does
  Cameras::Where([](Camera* c) { return c->isActiveAndEnabled(); }, *cameras);
  // Insertion sort: stable like std::stable_sort, without its scratch buffer, and a frame has
  // a handful of cameras.
  for (std::size_t i = 1; i < cameras->size(); ++i)
    for (std::size_t j = i; j > 0 && (*cameras)[j]->depth() < (*cameras)[j - 1]->depth(); --j)
      std::swap((*cameras)[j], (*cameras)[j - 1]);
  return *cameras;
}

SortingSettings::SortingSettings(Camera* camera) {
  if (!camera) return;
  glm::mat4 c2w = camera->cameraToWorldMatrix();
  cameraPosition = glm::vec3(c2w[3]);
  // Column 2 points backwards, because view space looks down -Z, hence the sign. A null camera
  // keeps the default position and direction.
  cameraForward = -glm::normalize(glm::vec3(c2w[2]));
}

}  // namespace gfx
