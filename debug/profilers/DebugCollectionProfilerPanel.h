#pragma once

// A page that counts collections: for a typed type name, optionally followed by a path of field
// names ("Game.Bag.Instance"), each field of that type (or of the object the path reaches) that
// holds a collection, with its element count. Types and fields come from InspectableTypes. The
// window does not register it; code that wants it adds it with the window's AddPanel:
//   DebugTool::instance()->AddPanel("Profiler/Collection",
//                                   std::make_unique<DebugCollectionProfilerPanel>());

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "debug/profilers/InspectableTypes.h"
#include "debug/window/GUIPanel.h"

namespace RJFramework {

class DebugCollectionProfilerPanel : public GUIScrollPanel {
 public:
  std::string m_ObjectName;  // the typed text

  static const InspectableType* FindType(std::string_view fullName);
  // Follows `path` ("a.b") from the fields of `type`: the first name's static value, then each
  // further name in the value before it. None for an empty path, a name not found, or none on
  // the way; an instance field as the first name has no object to be read from and gives none.
  static InspectValue GetField(const InspectableType* type, std::string_view path);

  // The type the text names: the whole text, else cut at its last ".", then the one before,
  // and so on; what follows the cut is the field path. Null type when no cut names one.
  struct Resolved {
    const InspectableType* type = nullptr;
    std::string path;
  };
  static Resolved ResolveText(std::string_view text);

  // The rows of a text: the collection fields of the type (of the reached object's type when
  // the path reaches one), static ones first, then the object's instance ones.
  struct Row {
    std::string name;
    std::size_t count = 0;
  };
  static std::vector<Row> CollectionRows(std::string_view text);

 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
