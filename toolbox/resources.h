// The resource file: menus, window and control templates, dialogs and their items.
//
// One JSON file, resources.json, found beside the executable (CMake copies it there).
// Resources are looked up by type ("MENU", "WIND", "CNTL", "DLOG") and number. The file is
// read once, at the first lookup; a missing or unreadable file has no resources at all,
// which the start-up's resource test turns into "Can't open resource file.".
#pragma once

#include <cstdint>

namespace toolbox {

// Uses the file at path instead of the one beside the executable (tests); call before
// the first lookup, or again to reload. nullptr goes back to the default place.
void SetResourceFilePath(const char* path);
// The path the resources are (or will be) read from.
const char* ResourceFilePath();
// True if the resource of the given type and number is in the file.
bool HasResource(const char* type, int16_t id);

}  // namespace toolbox
