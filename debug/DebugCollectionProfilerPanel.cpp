#include "debug/DebugCollectionProfilerPanel.h"

#include "platform/gui/GUI.h"

namespace RJFramework {

const InspectableType* DebugCollectionProfilerPanel::FindType(std::string_view fullName) {
  return InspectableTypes::FindType(fullName);
}

InspectValue DebugCollectionProfilerPanel::GetField(const InspectableType* type,
                                                    std::string_view path) {
  if (!type || path.empty()) return {};
  InspectValue value;
  const void* instance = nullptr;  // the first name is read as a static value
  for (;;) {
    const std::size_t dot = path.find('.');
    // On the last name dot is npos, and substr then takes the whole rest.
    const InspectableField* field = type ? type->FindField(path.substr(0, dot)) : nullptr;
    if (!field) return {};
    value = field->read(instance);
    if (dot == std::string_view::npos) return value;
    if (!value.object) return {};
    // Drops the name just read and its dot, so the next round looks up the following name in the
    // object reached.
    path.remove_prefix(dot + 1);
    type = value.type;
    instance = value.object;
  }
}

DebugCollectionProfilerPanel::Resolved DebugCollectionProfilerPanel::ResolveText(
    std::string_view text) {
  Resolved r;
  r.type = FindType(text);
  std::size_t cut = text.size();
  while (!r.type && cut > 0) {
    // Searching from cut - 1 skips the dot tried before. "Game.Bag.Instance" is cut at 8, giving
    // "Game.Bag" with path "Instance", and if that is no type, at 4. The loop's cut > 0 test keeps
    // the subtraction from wrapping.
    cut = text.rfind('.', cut - 1);
    if (cut == std::string_view::npos) break;
    r.type = FindType(text.substr(0, cut));
    if (r.type) r.path = std::string(text.substr(cut + 1));
  }
  return r;
}

std::vector<DebugCollectionProfilerPanel::Row> DebugCollectionProfilerPanel::CollectionRows(
    std::string_view text) {
  std::vector<Row> rows;
  Resolved r = ResolveText(text);
  if (!r.type) return rows;
  const InspectValue object = GetField(r.type, r.path);
  // An empty path, or one that reaches no object, falls back to the type itself, so only its
  // static collections are listed.
  const InspectableType* type = object.object ? object.type : r.type;
  if (!type) return rows;
  for (const InspectableField& f : type->fields())
    if (f.isStatic)
      if (InspectValue v = f.read(nullptr); v.count) rows.push_back({f.name, *v.count});
  if (object.object)
    for (const InspectableField& f : type->fields())
      if (!f.isStatic)
        if (InspectValue v = f.read(object.object); v.count) rows.push_back({f.name, *v.count});
  return rows;
}

void DebugCollectionProfilerPanel::DrawContent() {
  using gui::GUILayout;
  GUILayout::BeginHorizontal();
  GUILayout::Label("Object");
  m_ObjectName = GUILayout::TextField(m_ObjectName);
  GUILayout::EndHorizontal();
  if (m_ObjectName.empty() || !ResolveText(m_ObjectName).type) return;
  GUILayout::BeginVertical(gui::GUI::skin().box);
  GUILayout::BeginHorizontal();
  GUILayout::Label("<b>Name</b>");
  GUILayout::Label("<b>Count</b>", {GUILayout::Width(80)});
  GUILayout::EndHorizontal();
  for (const Row& row : CollectionRows(m_ObjectName)) {
    GUILayout::BeginHorizontal();
    GUILayout::Label(row.name);
    GUILayout::Label(std::to_string(row.count), {GUILayout::Width(80)});
    GUILayout::EndHorizontal();
  }
  GUILayout::EndVertical();
}

}  // namespace RJFramework
