/*
 * Builds, searches, copies and tears down the scene tree. Create hands each new object to the
 * world, which owns it, and links it to its parent through the transforms; components are then
 * attached and reported to the world. Destroying marks a whole subtree at once and queues its top
 * object with the world. Instantiate copies a subtree under an inactive holder, remaps references
 * through a table of originals and copies, and then moves the copy to its place. Layer names live
 * in a separate table of 32 slots.
 */
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <array>

#include "platform/engine/EngineLog.h"
#include "platform/engine/World.h"

namespace engine {

SceneObject::SceneObject(std::string name) : Object(std::move(name)), transform_(this) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  // The constructor is private, so make_unique cannot call it.
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
  SceneObject* o = owned.get();
  World& w = World::Get();
  w.AddObject(std::move(owned));
  if (parent) {
    o->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o->transform_);
    o->layer_ = parent->layer_;
  } else {
    w.AddRoot(o);
  }
  // A new object's own flag is true, so the parent alone decides: under an inactive parent it
  // starts out inactive in the hierarchy.
  o->activeInHierarchy_ = !parent || parent->activeInHierarchy_;
  return o;
}

namespace {
// Depth first, a child before its own children. A child that is inactive or being destroyed hides
// its whole subtree from the search.
SceneObject* FindByNameDeep(Transform& t, std::string_view name) {
  for (Transform* c : t.children()) {
    SceneObject* o = c->sceneObject();
    if (o->IsDestroying() || !o->activeInHierarchy()) continue;
    if (o->name() == name) return o;
    if (SceneObject* hit = FindByNameDeep(*c, name)) return hit;
  }
  return nullptr;
}
}  // namespace

// "/UI Root/Camera" loses its slash, "UI Root" picks the root and "Camera" is resolved below it.
// Roots may share a name, so a miss or an inactive hit moves on to the next one.
SceneObject* SceneObject::Find(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (SceneObject* root : World::Get().roots()) {
    if (root->IsDestroying() || root->name() != head) continue;
    SceneObject* hit = root;
    if (slash != std::string_view::npos) {
      Transform* t = root->transform_.Find(path.substr(slash + 1));
      hit = t ? t->sceneObject() : nullptr;
    }
    if (hit && hit->activeInHierarchy()) return hit;
  }
  if (slash == std::string_view::npos) {  // a plain name matches at any depth
    // The first loop has already compared the roots themselves, so only their descendants are
    // searched here.
    for (SceneObject* root : World::Get().roots()) {
      if (root->IsDestroying() || !root->activeInHierarchy()) continue;
      if (SceneObject* hit = FindByNameDeep(root->transform_, path)) return hit;
    }
  }
  return nullptr;
}

SceneObject* SceneObject::parent() const {
  return transform_.parent_ ? transform_.parent_->sceneObject() : nullptr;
}

// Only the object's own flag changes here; the world works out the effect on the hierarchy.
// Setting the same value again does nothing.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  World::Get().PropagateActive(this);
}

void SceneObject::KeepAcrossLoads() {
  SceneObject* root = transform_.root()->sceneObject();
  // The flag goes on the root because scene loading tests only roots; keeping a child therefore
  // keeps its whole tree.
  root->keep_ = true;
}

// The owner is set and the component stored before the world is told, so code run from that call
// can already reach both.
void SceneObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  World::Get().OnComponentAttached(raw);
}

Component* SceneObject::AddComponent(std::string_view typeName) {
  auto c = ComponentRegistry::Create(typeName);
  if (!c) {
    EngineLog::Error("AddComponent: no component type named '" + std::string(typeName) + "' (on '" +
                     name() + "')");
    return nullptr;
  }
  Component* raw = c.get();
  Attach(std::move(c));
  return raw;
}

bool SceneObject::SendMessage(std::string_view method, const std::string& arg) {
  bool any = false;
  // Goes by index and rereads the size, because a handler may add components and so reallocate the
  // vector; those added also get the message. A handled message does not stop the loop.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->IsDestroying() && c->ReceiveMessage(method, arg)) any = true;
  }
  return any;
}

// Counts the component and child pointer arrays, not the components or children they point to.
std::size_t SceneObject::RuntimeMemoryBytes() const {
  return sizeof(*this) + name().capacity() + components_.capacity() * sizeof(void*) +
         transform_.children().capacity() * sizeof(void*);
}

void SceneObject::OnDestroyRequested() {
  // The subtree stops receiving callbacks at once; it is freed at the end of the frame.
  std::vector<SceneObject*> tree{this};
  // The list grows while it is walked, hence the index. Descendants are marked but not queued, and
  // a later Destroy on one of them returns early because of the mark.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    SceneObject* s = tree[i];
    s->destroying_ = true;
    for (auto& c : s->components_) c->destroying_ = true;
    for (Transform* t : s->transform_.children()) tree.push_back(t->sceneObject());
  }
  World::Get().QueueDestroy(this);
}

namespace {
SceneObject* CloneTree(const SceneObject* src, SceneObject* parent, CloneMap& map,
                       std::vector<Component*>& clones) {
  SceneObject* dst = SceneObject::Create(src->name(), parent);
  // Both objects and components are entered in the map, so references to either kind can be
  // redirected later.
  map.Add(src, dst);
  // Create gave the copy its parent's layer; this puts the original's back.
  dst->SetLayer(src->layer());
  Transform& t = dst->transform();
  t.SetLocalPosition(src->transform().localPosition());
  t.SetLocalRotation(src->transform().localRotation());
  t.SetLocalScale(src->transform().localScale());
  if (parent) dst->SetActive(src->activeSelf());
  for (const auto& c : src->components()) {
    if (c->IsDestroying()) continue;
    auto copy = ComponentRegistry::Clone(*c);
    // A component the registry cannot clone is left out, and the rest of the copy goes on.
    if (!copy) continue;
    map.Add(c.get(), copy.get());
    clones.push_back(copy.get());
    dst->AddComponentInstance(std::move(copy));
  }
  for (Transform* child : src->transform().children())
    if (!child->sceneObject()->IsDestroying()) CloneTree(child->sceneObject(), dst, map, clones);
  return dst;
}
}  // namespace

void SceneObject::AddComponentInstance(std::unique_ptr<Component> c) {
  Attach(std::move(c));
}

SceneObject* Instantiate(const SceneObject* original, SceneObject* parent,
                         bool worldPositionStays) {
  if (!original || original->IsDestroying()) {
    EngineLog::Error("Instantiate: the object to clone is missing or destroyed");
    return nullptr;
  }
  // Build under an inactive root so no callback runs before every field and reference is set.
  SceneObject* holder = SceneObject::Create("(instantiate)");
  holder->SetActive(false);
  CloneMap map;
  std::vector<Component*> clones;
  // Copying under the holder also keeps the walked child lists unchanged when the target parent
  // lies inside the original.
  SceneObject* clone = CloneTree(original, holder, map, clones);
  clone->SetName(original->name() + "(Clone)");
  // Waits for the full tree, since a component may refer to an object that was copied after it.
  for (Component* c : clones) c->RemapReferences(map);
  // Take an unrotated, unscaled original at local x 2 under a parent at x 10. Moved under a parent
  // at x 5, the copy stays at world x 12 with this flag; without it, it keeps local x 2 and lands
  // at world x 7.
  if (worldPositionStays) {
    clone->transform().SetPosition(original->transform().position());
    clone->transform().SetRotation(original->transform().rotation());
  }
  clone->transform().SetParent(parent ? &parent->transform() : nullptr, worldPositionStays);
  // Must follow the move: destroying the holder marks everything still under it, which would
  // include the copy.
  Object::Destroy(holder);
  return clone;
}

namespace {
std::array<std::string, 32>& layerTable() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

void LayerNames::Set(int index, std::string name) {
  if (index < 0 || index >= 32) return;
  layerTable()[index] = std::move(name);
}

int LayerNames::NameToLayer(std::string_view name) {
  // Slots without a name hold an empty string, so an empty name would otherwise match the first of
  // them.
  if (name.empty()) return -1;
  auto& t = layerTable();
  // If two slots share a name, the lower index wins.
  for (int i = 0; i < 32; ++i)
    if (t[i] == name) return i;
  return -1;
}

std::string LayerNames::LayerToName(int index) {
  // An index out of range gives the same empty result as an unnamed slot.
  if (index < 0 || index >= 32) return {};
  return layerTable()[index];
}

unsigned LayerNames::GetMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    // With the starting names, "Water" (4) and "UI" (5) give 16 + 32 = 48. The unsigned 1 keeps
    // the shift valid up to layer 31.
    if (l >= 0) mask |= 1u << l;
  }
  return mask;
}

}  // namespace engine
