// The resource file: menus, window and control templates, dialogs and their items.
//
// One JSON file, resources.json, read once at the first lookup. Resources are looked up
// by type ("MENU", "WIND", "CNTL", "DLOG") and number. A missing or unreadable file has
// no resources at all, which the start-up's resource test turns into "Can't open
// resource file."; ResourceFileProblem() then says what was searched or what is wrong.
//
// Where the file is looked for, first found wins:
//   1. $PIRIFORM_RESOURCES, when set and not empty: that file and nothing else (a user
//      who names a file means that one; a typo must not fall back to another file);
//   2. beside the program (the build tree, where CMake copies it);
//   3. the installed data folder relative to the program (../share/piriform/ in the
//      usual layout), so an installed tree works wherever it is unpacked;
//   4. piriform/ under each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
// The program is found through /proc/self/exe, so a symbolic link to it works and the
// working directory plays no part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace toolbox {

// Uses the file at path instead of searching (tests); call before the first lookup, or
// again to reload. nullptr goes back to the search.
void SetResourceFilePath(const char* path);
// Uses the given bytes as the resource file's content instead of any file (fuzzing and
// tests); false, with the reason in ResourceFileProblem(), when they do not read. A
// later SetResourceFilePath goes back to files.
bool SetResourceData(const char* data, size_t size);
// The path the resources were read from ("" when no file was found).
const char* ResourceFilePath();
// True if the resource of the given type and number is in the file.
bool HasResource(const char* type, int16_t id);
// Why the file gave no resources, in one line: "Searched: " and the places searched, or
// the file found and why it would not read. Empty when the file was read.
std::string ResourceFileProblem();

// The places searched, in order, for a program at programPath (its real path) given
// the values of PIRIFORM_RESOURCES and XDG_DATA_DIRS (nullptr when unset).
// dataFromBin is the data folder relative to the program's folder ("../share/piriform").
std::vector<std::string> ResourceSearchPaths(const char* resourcesVariable,
                                             const std::string& programPath,
                                             const char* xdgDataDirs,
                                             const std::string& dataFromBin);
// The places where a file installed with the programs is looked for, in order: name in
// folderFromBin relative to the program's folder (an installed tree works wherever it is
// unpacked), then name in folderInData under each folder of xdgDataDirs (nullptr or empty:
// /usr/local/share:/usr/share; relative folders are skipped, none is given twice).
std::vector<std::string> InstalledFileSearchPaths(const std::string& programPath,
                                                  const char* xdgDataDirs,
                                                  const std::string& folderFromBin,
                                                  const std::string& folderInData,
                                                  const std::string& name);
// Where the user manual's first page (index.html) is looked for: in the installed
// documentation folder relative to the program (../share/doc/piriform/manual/, which the
// build tree has too), then doc/piriform/manual/ under each folder of $XDG_DATA_DIRS.
std::vector<std::string> ManualSearchPaths(const std::string& programPath, const char* xdgDataDirs);
// The first of ManualSearchPaths for this program that is a file; "" when none is.
std::string ManualPagePath();

}  // namespace toolbox
