#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Object;

namespace detail {
// Shared between an object and every weak handle to it; outlives the object.
struct ObjectAnchor {
  Object* object = nullptr;
};
}  // namespace detail

// Base of everything the engine tracks: an instance id, a name, and a deferred destroy.
class Object {
 public:
  explicit Object(std::string name = {});
  Object(const Object& other);  // a copy is a new object: new id, same name
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  int GetInstanceID() const { return instanceId_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Approximate bytes this object holds at run time (profilers read it).
  virtual std::size_t RuntimeMemoryBytes() const;
  virtual std::string_view TypeName() const;

  // Marks the object; it is freed at the end of the frame. Null and repeated calls are fine.
  static void Destroy(Object* object);
  bool IsDestroying() const { return destroying_; }

  const std::shared_ptr<detail::ObjectAnchor>& anchor() const { return anchor_; }

 protected:
  // Called by Destroy; scene objects and components route it to the world.
  virtual void OnDestroyRequested();

 private:
  friend class World;
  friend class SceneObject;
  int instanceId_;
  std::string name_;
  bool destroying_ = false;
  std::shared_ptr<detail::ObjectAnchor> anchor_;
};

// Weak handle: reads as empty once its object has been freed.
template <class T>
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(T* object) {
    if (object) anchor_ = object->anchor();
  }
  T* get() const { return anchor_ && anchor_->object ? static_cast<T*>(anchor_->object) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { anchor_.reset(); }

 private:
  std::shared_ptr<detail::ObjectAnchor> anchor_;
};

// Live objects by type, for profilers and look-ups.
class Objects {
 public:
  static std::vector<Object*> All();
  // Visits every live object without copying the list (per-frame readers: no allocation with a
  // small capture). `visit` must not create or free objects.
  static void ForEach(const std::function<void(Object*)>& visit);
  static std::size_t Count();
  template <class T>
  static std::vector<T*> OfType() {
    std::vector<T*> out;
    for (Object* o : All())
      if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
  }
  static Object* FindById(int instanceId);
};

// Readable type name of a C++ type (demangled).
std::string DemangledName(const std::type_info& type);

}  // namespace engine
