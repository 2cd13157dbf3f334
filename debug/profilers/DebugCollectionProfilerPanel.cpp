#include "debug/profilers/DebugCollectionProfilerPanel.h"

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
    const InspectableField* field = type ? type->FindField(path.substr(0, dot)) : nullptr;
    if (!field) return {};
    value = field->read(instance);
    if (dot == std::string_view::npos) return value;
    if (!value.object) return {};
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
  using gui::Layout;
  Layout::BeginRow();
  Layout::Label("Object");
  m_ObjectName = Layout::TextField(m_ObjectName);
  Layout::EndRow();
  if (m_ObjectName.empty() || !ResolveText(m_ObjectName).type) return;
  Layout::BeginColumn(gui::Gui::skin().box);
  Layout::BeginRow();
  Layout::Label("<b>Name</b>");
  Layout::Label("<b>Count</b>", {Layout::Width(80)});
  Layout::EndRow();
  for (const Row& row : CollectionRows(m_ObjectName)) {
    Layout::BeginRow();
    Layout::Label(row.name);
    Layout::Label(std::to_string(row.count), {Layout::Width(80)});
    Layout::EndRow();
  }
  Layout::EndColumn();
}

}  // namespace RJFramework
