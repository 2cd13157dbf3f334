#pragma once

#include <string>
#include <string_view>

namespace resources {

// File steps of the resource system. Each returns false with a reason that names the path.
namespace files {

bool ReadText(const std::string& path, std::string* out, std::string* error);
// Whether a write is on the disk before it counts (what must survive a power cut), or only in
// the system's hands (a cache, which a power cut may cost, and which then need not wait for the
// disk: a flush can take the disk's whole queue of writes with it).
enum class Durability { OnDisk, Cache };
// Writes beside the target, flushes it to disk unless it is a cache, then renames over it: a
// reader sees the old file or the new one, never a part.
bool WriteAtomically(const std::string& path, std::string_view bytes, std::string* error,
                     Durability durability = Durability::OnDisk);
// Renames, or copies and deletes across file systems; makes the target's folder.
bool Move(const std::string& from, const std::string& to, std::string* error);
bool Exists(const std::string& path);
bool MakeParentFolder(const std::string& path, std::string* error);
// Removes a file or a folder with its contents; a missing path is fine.
bool Remove(const std::string& path, std::string* error);

// `folder` + "/" + `name`, with no doubled separator.
std::string Join(std::string_view folder, std::string_view name);

}  // namespace files
}  // namespace resources
