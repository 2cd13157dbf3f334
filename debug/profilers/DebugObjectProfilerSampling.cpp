// The object profiler's samples: what the loaded engine objects of the shown kinds weigh now,
// and the difference of two samples.
#include "debug/profilers/DebugObjectProfilerPanel.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/engine/AnimationClip.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Texture.h"
#include "platform/profiler/Profiler.h"
#include "resources/ResourcePackage.h"
#include "widgets/kit/DynamicFont.h"

namespace RJFramework {
namespace {

template <class T>
bool Accepts(const engine::Object& object) {
  return dynamic_cast<const T*>(&object) != nullptr;
}
// Pairs the type with its test from a single template argument, so the two cannot disagree.
template <class T>
constexpr DebugObjectProfilerPanel::ShowType Show() {
  return {&typeid(T), &Accepts<T>};
}

// Negates in unsigned arithmetic, because the lowest 64-bit value has no positive signed
// counterpart; its magnitude comes out as 2^63.
std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// The operands are swapped on purpose, to make the larger magnitude come first. For mine = -500
// and other = 200, a is 200 and b is 500, so the result is -1: a loss of 500 bytes sorts before a
// gain of 200.
int CompareMagnitudes(std::int64_t mine, std::int64_t other) {
  const auto a = Magnitude(other), b = Magnitude(mine);
  return a < b ? -1 : a > b ? 1 : 0;
}

// The sort is stable, so entries of equal magnitude, such as +100 and -100, keep the order in
// which they were added.
template <class T>
void SortByMagnitude(std::vector<T>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const T& a, const T& b) { return a.CompareTo(b) < 0; });
}

std::string TextureFormatName(gfx::TextureFormat format) {
  using F = gfx::TextureFormat;
  switch (format) {
    case F::RGBA32:
      return "RGBA32";
    case F::RGB24:
      return "RGB24";
    case F::Alpha8:
      return "Alpha8";
    case F::R8:
      return "R8";
    case F::RGBAFloat:
      return "RGBAFloat";
    case F::RHalf:
      return "RHalf";
  }
  // A format without a case above is shown as its number.
  return std::to_string(static_cast<int>(format));
}

std::string SizeText(const std::string& format, int width, int height) {
  return format + " " + std::to_string(width) + "x" + std::to_string(height);
}

// Rows of one list by name and description: finds the row that a linear search of the list
// would find, without its cost over many objects.
class RowIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  // Looks up with views, so a search copies no strings. Returns npos when the pair is absent.
  std::size_t Find(std::string_view name, std::string_view desc) const {
    auto it = rows_.find(View{name, desc});
    return it == rows_.end() ? npos : it->second;
  }
  // Copies both texts, so the index does not depend on the caller's strings. An existing key is
  // left alone by emplace: the first row of a pair stays, as a linear search would have it.
  void Add(std::string_view name, std::string_view desc, std::size_t row) {
    rows_.emplace(Key{std::string(name), std::string(desc)}, row);
  }

 private:
  struct Key {
    std::string name, desc;
  };
  struct View {
    std::string_view name, desc;
  };
  // Hash and Equal both need is_transparent for the lookup by View to compile. A Key is hashed
  // through its View, since equal pairs must hash alike in both forms.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const View& v) const {
      return std::hash<std::string_view>()(v.name) * 31 + std::hash<std::string_view>()(v.desc);
    }
    std::size_t operator()(const Key& k) const { return (*this)(View{k.name, k.desc}); }
  };
  struct Equal {
    using is_transparent = void;
    static View Of(const Key& k) { return {k.name, k.desc}; }
    static View Of(const View& v) { return v; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return Of(a).name == Of(b).name && Of(a).desc == Of(b).desc;
    }
  };
  std::unordered_map<Key, std::size_t, Hash, Equal> rows_;
};

}  // namespace

// The order has no influence on the result, as IsObjectShow asks whether at least one entry
// accepts the object. A new kind also needs the array size raised here and in the header.
const std::array<DebugObjectProfilerPanel::ShowType, 9> DebugObjectProfilerPanel::SHOW_TYPES = {
    Show<engine::AnimationClip>(), Show<resources::ResourcePackage>(),
    Show<engine::AudioClip>(),     Show<widgets::kit::DynamicFont>(),
    Show<engine::SceneObject>(),   Show<gfx::Shader>(),
    Show<gfx::Material>(),         Show<gfx::Mesh>(),
    Show<gfx::Texture>(),
};

int DebugObjectProfilerPanel::Sample::CompareTo(const Sample& other) const {
  return CompareMagnitudes(size, other.size);
}

int DebugObjectProfilerPanel::TypeSample::CompareTo(const TypeSample& other) const {
  return CompareMagnitudes(size, other.size);
}

// Null is answered with false, so callers may pass entries unchecked.
bool DebugObjectProfilerPanel::IsObjectShow(const engine::Object* obj) {
  if (!obj) return false;
  // The answer depends on the concrete type only; asked once per type.
  static auto* known = new std::unordered_map<std::type_index, bool>();
  auto [it, added] = known->try_emplace(std::type_index(typeid(*obj)), false);
  if (added)
    it->second = std::any_of(SHOW_TYPES.begin(), SHOW_TYPES.end(),
                             [&](const ShowType& t) { return t.accepts(*obj); });
  return it->second;
}

// The first matching cast decides. A mesh with 24 vertices gives "24vs", an RGBA32 texture of 256
// by 128 gives "RGBA32 256x128", and a material without a shader gives an empty text. The text is
// half of the row key, so objects that share a name but differ here land in separate rows.
std::string DebugObjectProfilerPanel::GetObjectDesc(const engine::Object* obj) {
  if (!obj) return {};
  if (auto* clip = dynamic_cast<const engine::AnimationClip*>(obj))
    return FixedText(clip->length, 2) + "s";
  if (auto* clip = dynamic_cast<const engine::AudioClip*>(obj))
    return FixedText(clip->length, 2) + "s";
  if (auto* material = dynamic_cast<const gfx::Material*>(obj))
    return material->shader() ? material->shader()->name() : std::string();
  if (auto* mesh = dynamic_cast<const gfx::Mesh*>(obj))
    return std::to_string(mesh->vertexCount()) + "vs";
  if (auto* rt = dynamic_cast<const gfx::RenderTexture*>(obj))
    return SizeText(std::string(gfx::FormatName(rt->format())), rt->width(), rt->height());
  if (auto* texture = dynamic_cast<const gfx::Texture2D*>(obj))
    return SizeText(TextureFormatName(texture->format()), texture->width(), texture->height());
  // The platform has no 3D textures or cube maps; everything else has no description.
  return {};
}

// The reference points into the vector and is invalid once the vector grows.
DebugObjectProfilerPanel::TypeSample& DebugObjectProfilerPanel::GetOrAddTypeSamples(
    std::vector<TypeSample>& typeSamples, std::type_index type) {
  for (TypeSample& t : typeSamples)
    if (t.type == type) return t;
  return typeSamples.emplace_back(type);
}

// A new row starts with count and size zero, ready for the caller to add to. The reference lasts
// only until the vector grows.
DebugObjectProfilerPanel::Sample& DebugObjectProfilerPanel::GetOrAddSample(
    std::vector<Sample>& samples, std::string_view name, std::string_view desc) {
  for (Sample& s : samples)
    if (s.name == name && s.desc == desc) return s;
  Sample& s = samples.emplace_back();
  s.name = std::string(name);
  s.desc = std::string(desc);
  return s;
}

// Counts each shown object in three places: the snapshot total, its concrete type and its row. Two
// meshes "Rock" with 24 vertices and 1000 bytes each become one row "Rock", "24vs", count 2, size
// 2000. Afterwards the lists are sorted and the matching difference is stored.
void DebugObjectProfilerPanel::TakeSample() {
  auto sample = std::make_shared<TimeSample>();
  const double seconds =
      startupClock ? startupClock() : static_cast<double>(engine::Time::realtimeSinceStartup());
  sample->time = static_cast<std::int32_t>(std::nearbyint(seconds));  // halves to even
  // The list and the selection share this object, so what is filled in below appears in both.
  m_TimeSamples.push_back(sample);
  m_SelecedTimeSample = sample;

  // Holds a position rather than a pointer, because typeSamples may reallocate as types are added.
  struct TypeRows {
    std::size_t entry;
    RowIndex rows;
  };
  std::unordered_map<std::type_index, TypeRows> index;
  for (engine::Object* obj : engine::Objects::All()) {
    // This also drops null, which the dereferences below rely on.
    if (!IsObjectShow(obj)) continue;
    const std::int64_t size = profiler::Profiler::ObjectBytes(obj);
    std::string desc = GetObjectDesc(obj);
    sample->count += 1;
    sample->size += size;
    const std::type_index type(typeid(*obj));
    auto [typeIt, newType] = index.try_emplace(type);
    if (newType) {
      typeIt->second.entry = sample->typeSamples.size();
      sample->typeSamples.emplace_back(type);
    }
    TypeSample& typeSample = sample->typeSamples[typeIt->second.entry];
    typeSample.count += 1;
    typeSample.size += size;
    std::size_t row = typeIt->second.rows.Find(obj->name(), desc);
    if (row == RowIndex::npos) {
      row = typeSample.samples.size();
      typeIt->second.rows.Add(obj->name(), desc, row);
      // The description may be moved only here, after Find and Add have read it.
      typeSample.samples.push_back({obj->name(), std::move(desc), 0, 0});
    }
    typeSample.samples[row].count += 1;
    typeSample.samples[row].size += size;
  }
  // Sorting must wait until the loop is done: it moves the entries, and the positions kept in the
  // index no longer match.
  SortByMagnitude(sample->typeSamples);
  for (TypeSample& t : sample->typeSamples) SortByMagnitude(t.samples);

  // The first snapshot has no predecessor and serves as its own difference, which keeps both lists
  // equally long. Later, the new snapshot is already at the end, so size() - 2 is the one before
  // it.
  if (m_TimeSamples.size() == 1)
    m_CompareTimeSamples.push_back(sample);
  else
    m_CompareTimeSamples.push_back(
        CompareTimeSample(*m_TimeSamples[m_TimeSamples.size() - 2], *sample));
}

// Totals are subtracted directly, not summed from the rows. They still include size changes of
// rows that CompareSamples drops, so the listed sizes need not add up to the total.
std::shared_ptr<DebugObjectProfilerPanel::TimeSample> DebugObjectProfilerPanel::CompareTimeSample(
    const TimeSample& older, const TimeSample& newer) {
  auto diff = std::make_shared<TimeSample>();
  diff->time = newer.time;
  diff->count = newer.count - older.count;
  diff->size = newer.size - older.size;
  diff->typeSamples = CompareTypeSamples(older.typeSamples, newer.typeSamples);
  return diff;
}

// Handles types in both snapshots, types only in the newer one, which keep their full values, and
// types only in the older one, which appear negated.
std::vector<DebugObjectProfilerPanel::TypeSample> DebugObjectProfilerPanel::CompareTypeSamples(
    const std::vector<TypeSample>& older, const std::vector<TypeSample>& newer) {
  std::vector<TypeSample> result;
  for (const TypeSample& n : newer) {
    TypeSample d(n.type);
    d.count = n.count;
    d.size = n.size;
    bool found = false;
    // A snapshot holds a type once, so this subtracts at most once.
    for (const TypeSample& o : older) {
      if (o.type != n.type) continue;
      found = true;
      d.count -= o.count;
      d.size -= o.size;
      d.samples = CompareSamples(o.samples, n.samples);
    }
    if (!found) d.samples = n.samples;
    // A type whose rows all kept their counts disappears here, even if its bytes changed.
    if (!d.samples.empty()) result.push_back(std::move(d));
  }
  // For a vanished type with 3 objects and 600 bytes this yields count -3 and size -600.
  for (const TypeSample& o : older) {
    const bool kept = std::any_of(newer.begin(), newer.end(),
                                  [&](const TypeSample& n) { return n.type == o.type; });
    if (kept) continue;
    TypeSample& d = result.emplace_back(o.type);
    d.count = -o.count;
    d.size = -o.size;
    d.samples.reserve(o.samples.size());
    for (const Sample& s : o.samples) d.samples.push_back({s.name, s.desc, -s.count, -s.size});
  }
  SortByMagnitude(result);
  return result;
}

// Rows match by name and description. If the older list has A with count 2 and the newer has A
// with count 2 and B with count 1, only B remains, as +1. The indexes replace a nested search
// through both lists.
std::vector<DebugObjectProfilerPanel::Sample> DebugObjectProfilerPanel::CompareSamples(
    const std::vector<Sample>& older, const std::vector<Sample>& newer) {
  RowIndex olderRows, newerRows;
  for (std::size_t i = 0; i < older.size(); ++i) olderRows.Add(older[i].name, older[i].desc, i);
  std::vector<Sample> result;
  for (std::size_t i = 0; i < newer.size(); ++i) {
    const Sample& n = newer[i];
    // Filled along the way for the last loop, which looks for older rows without a newer partner.
    newerRows.Add(n.name, n.desc, i);
    Sample d = n;
    if (std::size_t o = olderRows.Find(n.name, n.desc); o != RowIndex::npos) {
      d.count -= older[o].count;
      d.size -= older[o].size;
    }
    // An unchanged count drops the row, whatever its size did.
    if (d.count != 0) result.push_back(std::move(d));
  }
  for (const Sample& o : older)
    if (newerRows.Find(o.name, o.desc) == RowIndex::npos)
      result.push_back({o.name, o.desc, -o.count, -o.size});
  SortByMagnitude(result);
  return result;
}

}  // namespace RJFramework
