/*
 * Stores each placement relative to the parent and derives world values on demand by walking up
 * the parent links; no world value is cached here. An object is listed either among its parent's
 * children or among the World's roots: DetachFromParent takes it out of its list and SetParent
 * enters it in the new one. Changes of placement or parent go through Touch, and version()
 * combines those stamps up the chain, so an outside cache can tell that a world value may have
 * changed.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace engine {
namespace {
unsigned g_transformClock = 0;

// Splits an affine matrix into translation, rotation and (positive) scale.
void Decompose(const glm::mat4& m, glm::vec3& t, glm::quat& r, glm::vec3& s) {
  t = glm::vec3(m[3]);
  glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
  s = glm::vec3(glm::length(c0), glm::length(c1), glm::length(c2));
  // A column of length 0 is left as it is, since dividing by it would give NaN.
  if (s.x > 0) c0 /= s.x;
  if (s.y > 0) c1 /= s.y;
  if (s.z > 0) c2 /= s.z;
  r = glm::normalize(glm::quat_cast(glm::mat3(c0, c1, c2)));
}
}  // namespace

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    const auto& roots = World::Get().roots();
    auto it = std::find(roots.begin(), roots.end(), owner_);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::find(v.begin(), v.end(), this));
  // The range is that of the list without this child: with A, B, C, moving A to 2 first leaves B,
  // C and then gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::DetachFromParent() {
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    parent_ = nullptr;
  } else {
    World::Get().RemoveRoot(owner_);
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf starts at the transform itself, so parent == this is refused too.
  if (parent && parent->IsChildOf(this)) {
    EngineLog::Error("SetParent: '" + owner_->name() +
                     "' cannot become a child of its own descendant");
    return;
  }
  // Read while the old parent is still linked; after the detach its share of the placement would
  // be lost.
  glm::mat4 world = localToWorldMatrix();
  DetachFromParent();
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    World::Get().AddRoot(owner_);
  }
  if (worldPositionStays) {
    // Solves parent * local = world: a world x of 5 under an unrotated, unscaled parent at x 2
    // becomes local x 3.
    glm::mat4 local = parent_ ? glm::inverse(parent_->localToWorldMatrix()) * world : world;
    Decompose(local, localPosition_, localRotation_, localScale_);
  }
  Touch();
  // Comes last because it can run component callbacks, which should find the links and the
  // placement finished.
  World::Get().PropagateActive(owner_);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Skips empty parts, so "a//b" and "/a/b" mean "a/b"; an empty path returns this transform.
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (!c->owner_->IsDestroying() && c->owner_->name() == part) {
        // The first match in sibling order is final: if it lacks the next name, a later sibling of
        // the same name is not tried.
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

std::string Transform::GetPath() const {
  std::string path = owner_->name();
  for (const Transform* t = parent_; t; t = t->parent_) path = t->owner_->name() + "/" + path;
  return path;
}

void Transform::Touch() {
  version_ = ++g_transformClock;
}

unsigned Transform::version() const {
  // Takes the newest stamp on the chain: with 3 here and 5 on the parent it is 5, and because
  // Touch counts globally, the next change of either gives more than 5.
  unsigned v = version_;
  for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->version_);
  return v;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(const glm::quat& r) {
  localRotation_ = r;
  Touch();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  Touch();
}

glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
  glm::mat4 m = localMatrix();
  for (const Transform* t = parent_; t; t = t->parent_) m = t->localMatrix() * m;
  return m;
}

glm::vec3 Transform::position() const {
  return glm::vec3(localToWorldMatrix()[3]);
}

glm::quat Transform::rotation() const {
  glm::quat r = localRotation_;
  // Built from the quaternions alone, so scale on the way up has no effect on the result.
  for (const Transform* t = parent_; t; t = t->parent_) r = t->localRotation_ * r;
  return r;
}

glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

void Transform::SetPosition(const glm::vec3& world) {
  localPosition_ =
      parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(world, 1.0f)) : world;
  Touch();
}

void Transform::SetRotation(const glm::quat& world) {
  // World rotation is parent * local, hence local = inverse(parent) * world.
  localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
  Touch();
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

}  // namespace engine
