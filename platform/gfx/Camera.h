#pragma once

#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/gfx/Culling.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/Types.h"

namespace gfx {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class CameraType { Game = 1, SceneView = 2, Preview = 4, VR = 8, Reflection = 16 };

// A view of the scene. It looks along its transform's forward axis (+Z) with +Y up; the view
// matrix is the GL-style world-to-camera matrix (the camera looks down -Z in view space).
class Camera : public engine::Component {
 public:
  Camera();
  Camera(const Camera& other);
  ~Camera() override;

  float depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  int cullingMask() const { return cullingMask_; }
  void SetCullingMask(int mask) { cullingMask_ = mask; }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
  Color backgroundColor() const { return background_; }
  void SetBackgroundColor(const Color& c) { background_ = c; }
  RenderTexture* targetTexture() const { return target_.get(); }
  void SetTargetTexture(RenderTexture* rt) { target_ = rt; }
  CameraType cameraType() const { return type_; }
  void SetCameraType(CameraType t) { type_ = t; }
  int hideFlags() const { return hideFlags_; }
  void SetHideFlags(int f) { hideFlags_ = f; }

  // Normalised viewport (0..1) of the target; pixelRect is it in pixels of the target.
  Rect rect() const { return rect_; }
  void SetRect(const Rect& r) { rect_ = r; }
  Rect pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }
  float aspect() const;

  float fieldOfView() const { return fov_; }  // vertical, degrees
  void SetFieldOfView(float f) { fov_ = f; }
  bool orthographic() const { return ortho_; }
  void SetOrthographic(bool o) { ortho_ = o; }
  float orthographicSize() const { return orthoSize_; }  // half height in world units
  void SetOrthographicSize(float s) { orthoSize_ = s; }
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float n) { near_ = n; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float f) { far_ = f; }

  // Computed from the transform and the lens unless set explicitly (Reset* goes back).
  glm::mat4 worldToCameraMatrix() const;
  void SetWorldToCameraMatrix(const glm::mat4& m) { customView_ = m; }
  void ResetWorldToCameraMatrix() { customView_.reset(); }
  glm::mat4 cameraToWorldMatrix() const { return glm::inverse(worldToCameraMatrix()); }
  glm::mat4 projectionMatrix() const;
  void SetProjectionMatrix(const glm::mat4& m) { customProjection_ = m; }
  void ResetProjectionMatrix() { customProjection_.reset(); }

  // Screen points are pixels of the target, origin at the bottom left; z is the distance.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  void ScreenPointToRay(const glm::vec2& screen, glm::vec3* origin, glm::vec3* direction) const;

  // False for a camera with an empty viewport.
  bool TryGetCullingParameters(bool stereoAware, ScriptableCullingParameters* out) const;

  // The main camera: the first active camera marked main, else null.
  bool isMain() const { return main_; }
  void SetMain(bool m) { main_ = m; }
  static Camera* main();
  // Active and enabled cameras, ascending by depth (creation order between equal depths). The
  // list is one buffer, filled anew by each call (so a frame asks without allocating): copy it
  // to keep it past the next call.
  static const std::vector<Camera*>& allCameras();

  std::string_view TypeName() const override { return "Camera"; }

 private:
  float depth_ = 0.0f;
  int cullingMask_ = -1;
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  Color background_{0.19f, 0.30f, 0.47f, 0.0f};
  engine::ObjectRef<RenderTexture> target_;
  CameraType type_ = CameraType::Game;
  int hideFlags_ = 0;
  Rect rect_{0, 0, 1, 1};
  float fov_ = 60.0f;
  bool ortho_ = false;
  float orthoSize_ = 5.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  bool main_ = false;
  std::optional<glm::mat4> customView_;
  std::optional<glm::mat4> customProjection_;
};

}  // namespace gfx
