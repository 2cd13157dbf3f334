// The server-entry list from the entry-list endpoint, by the chooser's reader
// (startup::ReadEntryList): going on, cells to choose from, or a reason.
#include <string>

#include "FuzzSupport.h"
#include "startup/ServerAnswers.h"

namespace {

using startup::EntryList;

void RequireChoice(const EntryList& list) {
  fuzz::Require(list.entries.size() >= 2 && list.error.empty(), "a choice has two pieces or more");
  for (const startup::ServerEntry& entry : list.entries) {
    fuzz::Require(!(entry.usable && !entry.error.empty()), "an entry is usable or stops, not both");
    if (!entry.usable) {
      fuzz::Require(entry.name.empty() && entry.id == 0, "a hidden cell has no id and no name");
      continue;
    }
    // The name is one piece between separators.
    fuzz::Require(entry.name.find_first_of(",#") == std::string::npos,
                  "an entry's name holds no separator");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const EntryList list = startup::ReadEntryList(fuzz::Text(data, size));
  switch (list.outcome) {
    case EntryList::Outcome::GoOn:
      fuzz::Require(list.error.empty() && list.entries.empty(), "going on carries nothing");
      break;
    case EntryList::Outcome::Choose:
      RequireChoice(list);
      break;
    case EntryList::Outcome::NotAnObject:
    case EntryList::Outcome::Refused:
      fuzz::Require(!list.error.empty() && list.entries.empty(), "a refusal has a reason");
      break;
  }
  return 0;
}
