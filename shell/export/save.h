// Saving the data behind a plot (its item tables as columns of x and y values) or the
// parameter values as text files named in a save sheet.
//
// Plot table file: one line per table entry index r; for each table in order, the x and
// y of its entry r, each "%G" followed by a tab; a table with fewer entries gives "0\t0\t",
// an empty table no columns; every line ends "\n", and one more "\n" ends the file.
// Parameter file: the 40 parameter values, "%G\n" each. Numbers are written in the C
// locale whatever the user's locale, so the files read the same everywhere.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "shell/base/desk.h"
#include "toolbox/files.h"

namespace shell {

// The pending save's wNRefNum, theNavDialog and theFile are the desk's.

// Opens the save sheet on the front window for plot (0 .. numberOfPlots - 1) or, with
// -1, for the parameters. Default name: the window title + ".txt", or "params.txt".
// Returns 0 when the sheet is up, else the platform's status (also when another save
// sheet is still up: one save at a time).
int mySaveAsCommand(int plot);
// The save sheet's event callback; the platform calls it, never the system.
void getFilePutFileEventFunction(int selector, const toolbox::NavReply* reply, void* userData);

// Appends source to destination, keeping at most 255 characters in all.
void doConcatPStrings(unsigned char* destination, const unsigned char* source);

// Writes the plot table file of plot to path, replacing any file there. Reads the
// entries through OutOfTable, so afterwards every table's tableCount equals its
// tableTotal. Warns "Can't write file" and returns false when the file cannot be
// written; the tables are then untouched.
bool WritePlotTableFile(int plot, const char* path);
// Writes the parameter file to path; "Can't write file" and false on failure.
bool WriteParameterFile(const char* path);

// Opens the save sheet for target (as wNRefNum) with defaultName (a counted string);
// kind 0 writes the text files above, other kinds are the picture exports
// (shell/export/export_plot.h). Same result as mySaveAsCommand. The sheet is titled for
// what it saves (SaveSheetTitle) and opens in the folder that kind of file was last saved
// in (the home folder the first time).
int OpenSaveSheet(int target, int kind, const unsigned char* defaultName);
// The save sheet's title: "Save Plot Data", "Save Parameters", "Export PNG", "Export PNG
// (2×)", "Export PNG (4×)", "Export PDF", "Export SVG" or "Export Trial Record".
const char* SaveSheetTitle(int target, int kind);
// Which kind of file a sheet saves, as its folder is remembered: "plot data",
// "parameters", "picture" (every picture format) or "trial record".
const char* SaveFolderKey(int target, int kind);

// The folder each kind of file was last saved in (key: SaveFolderKey, or any other kind a
// program's own sheets save, such as its sessions). A program that keeps them between
// launches sets them at start and is told of every change.
const std::map<std::string, std::string>& SaveFolders();
void SetSaveFolders(std::map<std::string, std::string> folders);
void RememberSaveFolder(const std::string& key, const std::string& folder);
void SetSaveFoldersChanged(void (*changed)());
// The remembered folder of a kind, or "" (the sheet then opens in the home folder).
std::string SaveFolder(const std::string& key);

// The trial record that "Export Trial Record…" saves: a program that keeps one registers
// where it comes from (TrialRecordSource in shell/base/desk.h).
void SetTrialRecordSource(const TrialRecordSource& source);
// The save kind of the trial record (OpenSaveSheet's kind; the picture kinds are 1 to 5).
inline constexpr int kSaveTrialRecord = 100;
// The File menu's "Export Trial Record…": "No trial has ended yet" (warning) before the
// first trial ends; otherwise the save sheet with the name "trial-record.h5".
void DoExportTrialRecord();
// Writes the record to path; "Can't write file" (warning) and false when it fails.
bool WriteTrialRecordFile(const char* path);

// "%G" of the C library in the C locale, into buf (at least 32 bytes); returns the length.
int FormatG(double value, char* buf);

}  // namespace shell
