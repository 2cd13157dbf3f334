#pragma once

#include <glm/glm.hpp>

#include "widgets/kit/Pivot.h"
#include "widgets/kit/Transient.h"
#include "widgets/kit/UIGeometry.h"
#include "widgets/kit/UIRect.h"

namespace gfx {
class Texture;
}
namespace widgets::kit {

class UIPanel;
class UIDrawCall;

// A rectangle of the interface that its panel draws: size, pivot, depth, colour, anchors and
// the aspect rule. Subclasses fill the geometry (sprites, textures, labels).
class UIWidget : public UIRect {
 public:
  using Pivot = widgets::kit::Pivot;  // qualified: the alias takes the enum's own name
  enum class AspectRatioSource { Free = 0, BasedOnWidth = 1, BasedOnHeight = 2 };

  glm::vec4 mColor{1.0f};
  Pivot mPivot = Pivot::Center;
  int mWidth = 100;
  int mHeight = 100;
  int mDepth = 0;
  AspectRatioSource keepAspectRatio = AspectRatioSource::Free;
  float aspectRatio = 1.0f;  // width / height
  bool autoResizeBoxCollider = false;
  // Part of the rectangle that is drawn, as fractions (x0, y0, x1, y1); sliders crop with it.
  glm::vec4 drawRegion{0.0f, 0.0f, 1.0f, 1.0f};

  // --- size ---
  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // The width and height properties: raised to the minimum, then either the size is set or,
  // for an anchored widget, its sides are moved (see the .cpp for which side moves).
  void SetWidth(int value);
  void SetHeight(int value);
  // Stores the size and applies the aspect rule; nothing when both are unchanged.
  void SetDimensions(int w, int h);
  virtual int minWidth() const { return 2; }
  virtual int minHeight() const { return 2; }

  // --- placement and look ---
  Pivot pivot() const { return mPivot; }
  void SetPivot(Pivot p);
  glm::vec2 pivotOffset() const { return PivotOffset(mPivot); }
  int depth() const { return mDepth; }
  void SetDepth(int depth);
  const glm::vec4& color() const { return mColor; }
  void SetColor(const glm::vec4& c);
  float alpha() const override { return mColor.a; }
  void SetAlpha(float value) override;
  float CalculateFinalAlpha() const override;
  // The panel depth times 1000 plus the widget depth: what the event camera sorts hits by.
  int raycastDepth() const;

  std::array<glm::vec3, 4> localCorners() const override;
  // The drawn rectangle in local units (x0, y0, x1, y1), drawRegion applied.
  glm::vec4 drawingDimensions() const;

  // Flags the widget to be filled again by its panel at the next update.
  virtual void MarkAsChanged();
  // Fits the object's box collider to the widget's rectangle while the widget is active.
  void ResizeCollider();
  // Whole-unit position; subclasses also take their content's natural size.
  virtual void MakePixelPerfect();

  // --- what the panel reads ---
  virtual gfx::Texture* mainTexture() const { return nullptr; }
  UIPanel* panel() const { return mPanel.value; }
  const UIGeometry& geometry() const { return *mGeometry; }
  // Refills and re-places the geometry when needed; true when the panel's copy is stale.
  bool UpdateGeometry(const glm::mat4& panelWorldToLocal, unsigned panelVersion);
  bool hasChanges() const { return mChanged; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void ReadFields(const nlohmann::json& fields) override;

 protected:
  // Adds the widget's quads in local space, colours with the final alpha.
  virtual void OnFill(UIGeometry& /*geometry*/) {}
  void OnAnchor(float left, float bottom, float right, float top) override;
  // The colour to fill with: the widget's colour with the final alpha.
  glm::vec4 drawingColor() const { return {mColor.r, mColor.g, mColor.b, mFinalAlpha.value}; }
  // The panel must re-batch (texture or depth changed).
  void InvalidateBatch();

  bool mChanged = true;

 private:
  friend class UIPanel;
  void FindPanel();

  Transient<UIPanel*> mPanel{nullptr};
  Transient<UIGeometry> mGeometry;
  Transient<float> mFinalAlpha{1.0f};
  Transient<unsigned> mCheckedVersion{~0u};
  Transient<unsigned> mGeoVersion{~0u};
  Transient<unsigned> mGeoPanelVersion{~0u};
  Transient<glm::mat4> mLastMatrix{glm::mat4(0.0f)};

 public:
  // Panel bookkeeping: the draw call this widget's geometry is batched into.
  Transient<UIDrawCall*> drawCall{nullptr};
};

}  // namespace widgets::kit
