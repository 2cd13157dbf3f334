// The list clipper: of a long list in a scroll view, only the rows in sight are laid out.
#include <algorithm>
#include <cmath>

#include "platform/gui/internal/Controls.h"

namespace gui {

using namespace detail;

namespace {

// What both kinds of list do first. False outside a GUI pass, where every row is drawn.
bool Open(ListClipper& clip, int count) {
  clip.count = std::max(0, count);
  if (!state().installed) {
    clip.last = clip.count;
    return false;
  }
  clip.id_ = NextId();
  return true;
}

// Reserves the space of the rows above the first one drawn.
void SkipTo(ListClipper& clip, float pixels) {
  Layout::Space(pixels / S());
  clip.start_ = Top().horizontal ? 0 : Top().cursor.y;
}

}  // namespace

ListClipper ListClipper::Begin(int count, float rowHeight) {
  ListClipper clip;
  clip.rowHeight = rowHeight;
  if (!Open(clip, count)) return clip;
  const Group& g = Top();
  // The pitch the rows really took in the last pass wins over the caller's estimate.
  const Measure* m = PreviousMeasure(clip.id_);
  float pitch = m && m->size.y > 0 ? m->size.y : std::max(1.f, rowHeight * S());
  ImRect visible = ImGui::GetCurrentWindow()->ClipRect;
  int first = static_cast<int>(std::floor((visible.Min.y - g.cursor.y) / pitch));
  int last = static_cast<int>(std::ceil((visible.Max.y - g.cursor.y) / pitch));
  clip.first = ImClamp(first, 0, clip.count);
  clip.last = ImClamp(last, clip.first, clip.count);
  clip.pitch_ = pitch;
  SkipTo(clip, clip.first * pitch);
  return clip;
}

ListClipper ListClipper::Begin(int count, const std::function<float(int)>& top) {
  ListClipper clip;
  if (!Open(clip, count)) return clip;
  const Group& g = Top();
  // Where row i starts, pixels below the list's own start.
  auto at = [&](int i) { return (top(i) + kSpacing * static_cast<float>(i)) * S(); };
  const ImRect visible = ImGui::GetCurrentWindow()->ClipRect;
  const float above = visible.Min.y - g.cursor.y, below = visible.Max.y - g.cursor.y;
  // The first row that ends below the top of the view, then the first that starts below it.
  auto search = [&](int lo, int hi, auto&& past) {
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (past(mid))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  };
  clip.first = search(0, clip.count, [&](int i) { return at(i + 1) > above; });
  clip.last = search(clip.first, clip.count, [&](int i) { return at(i) >= below; });
  const float start = at(clip.first);
  clip.rest_ = (at(clip.count) - at(clip.last)) / S();
  SkipTo(clip, start);
  return clip;
}

void ListClipper::End(const ListClipper& clip) {
  if (!state().installed || clip.id_ == 0) return;
  if (clip.rest_ >= 0) {
    Layout::Space(clip.rest_);
    return;
  }
  Group& g = Top();
  float pitch = clip.pitch_;
  const int drawn = clip.last - clip.first;
  if (drawn > 0 && g.cursor.y > clip.start_) {
    pitch = (g.cursor.y - clip.start_) / static_cast<float>(drawn);
    MeasureOf(clip.id_).size.y = pitch;
  }
  Layout::Space(static_cast<float>(clip.count - clip.last) * pitch / S());
}

}  // namespace gui
