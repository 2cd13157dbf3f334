#pragma once

// Arrays that grow and shrink by replacement. An array variable is a shared pointer to an
// immutable vector (nullptr: missing); the operations taking it by reference point it at a new
// vector, so an old array that others still hold is never changed.
//
// Elements are equal when they are the same object, both missing, or equal by their own ==
// (raw and shared pointers compare what they point at, C texts as texts).

#include <concepts>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace RJFramework {

class ArrayEx {
 public:
  template <class T>
  using Array = std::shared_ptr<const std::vector<T>>;
  template <class T>
  using Item = std::type_identity_t<T>;  // the array's element type decides, not the argument

  template <class T>
  static void Add(Array<T>& array, Item<T> item) {
    std::vector<T> next = Copy(array, 1);
    next.push_back(std::move(item));
    array = Make(std::move(next));
  }

  template <class T>
  static void AddRanage(Array<T>& array, const std::vector<Item<T>>* items) {
    if (!items || items->empty()) return;
    std::vector<T> next = Copy(array, items->size());
    next.insert(next.end(), items->begin(), items->end());
    array = Make(std::move(next));
  }
  template <class T>
  static void AddRanage(Array<T>& array, const Array<Item<T>>& items) {
    AddRanage(array, items.get());
  }

  template <class T>
  static void Insert(Array<T>& array, int index, Item<T> item) {
    std::vector<T> next = Copy(array, 1);
    const int length = static_cast<int>(next.size());
    index = index < 0 ? 0 : (index > length ? length : index);
    next.insert(next.begin() + index, std::move(item));
    array = Make(std::move(next));
  }

  template <class T>
  static bool Remove(Array<T>& array, const Item<T>& item) {
    return RemoveAt(array, IndexOf(array, item));
  }

  template <class T>
  static bool RemoveAt(Array<T>& array, int index) {
    if (index < 0 || !array || index >= static_cast<int>(array->size())) return false;
    std::vector<T> next;
    next.reserve(array->size() - 1);
    next.insert(next.end(), array->begin(), array->begin() + index);
    next.insert(next.end(), array->begin() + index + 1, array->end());
    array = Make(std::move(next));
    return true;
  }

  // The elements are dropped with this array's reference to them; holders of the old array
  // keep theirs.
  template <class T>
  static void Clear(Array<T>& array) {
    if (array) array = Make(std::vector<T>{});
  }

  template <class T>
  static int IndexOf(const Array<T>& array, const Item<T>& item) {
    if (!array) return -1;
    for (std::size_t i = 0; i < array->size(); ++i)
      if (ElementEquals((*array)[i], item)) return static_cast<int>(i);
    return -1;
  }

  template <class T>
  static int LastIndexOf(const Array<T>& array, const Item<T>& item) {
    if (!array) return -1;
    for (std::size_t i = array->size(); i-- > 0;)
      if (ElementEquals((*array)[i], item)) return static_cast<int>(i);
    return -1;
  }

  template <class T>
  static bool Contains(const Array<T>& array, const Item<T>& item) {
    return IndexOf(array, item) != -1;
  }

  template <class T, class Pred>
  static T Find(const Array<T>& array, Pred&& match) {
    if (array)
      for (const T& e : *array)
        if (match(e)) return e;
    return T{};
  }

  template <class T, class Pred>
  static std::vector<T> FindAll(const Array<T>& array, Pred&& match) {
    std::vector<T> out;
    if (array)
      for (const T& e : *array)
        if (match(e)) out.push_back(e);
    return out;
  }

  template <class T, class Pred>
  static int FindIndex(const Array<T>& array, Pred&& match) {
    if (!array) return -1;
    for (std::size_t i = 0; i < array->size(); ++i)
      if (match((*array)[i])) return static_cast<int>(i);
    return -1;
  }

  template <class T>
  static bool ArrayEquals(const Array<T>& lhs, const Array<Item<T>>& rhs) {
    if (!lhs || !rhs) return !lhs && !rhs;
    if (lhs->size() != rhs->size()) return false;
    for (std::size_t i = 0; i < lhs->size(); ++i)
      if (!ElementEquals((*lhs)[i], (*rhs)[i])) return false;
    return true;
  }

  template <class T>
  static bool IsNullOrEmpty(const Array<T>& array) {
    return !array || array->empty();
  }

  // A new array of the collection's elements in its order.
  template <class Collection>
  static auto ToArray(const Collection& collection) {
    using T = std::decay_t<decltype(*std::begin(collection))>;
    return Make(std::vector<T>(std::begin(collection), std::end(collection)));
  }

  template <class T>
  static bool ElementEquals(const T& a, const T& b) {
    if constexpr (IsPointerLike<T>::value) {
      if (a == b) return true;  // the same object, or both missing
      if (!a || !b) return false;
      using Pointee = std::remove_cvref_t<decltype(*a)>;
      if constexpr (std::is_same_v<Pointee, char>)
        return std::string_view(a) == std::string_view(b);  // C texts compare as texts
      else if constexpr (std::equality_comparable<Pointee>)
        return *a == *b;
      else
        return false;  // no equality of its own: only the same object is equal
    } else {
      return a == b;
    }
  }

 private:
  template <class T>
  struct IsPointerLike : std::is_pointer<T> {};
  template <class U>
  struct IsPointerLike<std::shared_ptr<U>> : std::true_type {};

  template <class T>
  static std::vector<T> Copy(const Array<T>& array, std::size_t extra) {
    std::vector<T> next;
    next.reserve((array ? array->size() : 0) + extra);
    if (array) next.insert(next.end(), array->begin(), array->end());
    return next;
  }
  template <class T>
  static Array<T> Make(std::vector<T> v) {
    return std::make_shared<const std::vector<T>>(std::move(v));
  }
};

}  // namespace RJFramework
