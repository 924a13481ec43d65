// The menu bar's menus, and the menu, item and resource numbers of the resource file that
// the shell is written against. One home for each number: every floor that names a
// menu, an item, a dialog or a template takes it from here.
#pragma once

#include <cstdint>

#include "shell/base/desk.h"
#include "toolbox/types.h"

namespace shell {

// [SECTION] menus

// Menu resource numbers.
enum : int16_t {
    kInfoMenu = 128,
    kFileMenu = 129,  // also the resource test of start-up: without it the file is unusable
    kEditMenu = 130,
    kParametersMenu = 131,
    kActionMenu = 132,
    kWindowMenu = 133,
    kPlotMenu = 134,
    kContextMenuId = 200,      // the right-click menu of a plot window (not in the menu bar)
    kQuickAdjustMenuId = 201,  // its submenu of quick adjustments
    kRecentMenuId = 202,       // File > Open Recent: the last sessions, newest first
};

// Places in myMenus: the menu-bar order (the Plot menu before the Window menu), except
// that SetUpMenus moves Help to the end of the bar.
enum MenuIndex : int {
    kInfoMenuIndex = 0,
    kFileMenuIndex,
    kEditMenuIndex,
    kParametersMenuIndex,
    kActionMenuIndex,
    kPlotMenuIndex,
    kWindowMenuIndex,
    kMenuCount,
};

// The menus of the menu bar, indexed by MenuIndex, are the desk's myMenus.
static_assert(kMenuCount == kMenuBarMenus);

// [SECTION] items

// Help menu: About (1) and the topics (2) are the built-in help; then the installed manual.
enum : int16_t { kInfoUserManual = 3 };
// File menu: the session commands, then the commands on the front plot.
enum : int16_t {
    kFileNew = 1,
    kFileOpen = 2,
    kFileOpenRecent = 3,  // the submenu kRecentMenuId
    kFileSaveSession = 5,
    kFileSaveSessionAs = 6,
    kFileHide = 8,
    kFileSave = 9,  // the front plot's data as text
    kFilePageSetup = 11,
    kFilePrint = 12,
    kFileExportFirst = 14,  // the picture exports: PNG 1x, 2x, 4x, PDF, SVG
    kFileExportLast = 18,
    kFileExportTrialRecord = 19,  // the last trial's spikes, input and traces (HDF5)
    kFileQuit = 21,               // last, as on every desktop
};
// Edit menu.
enum : int16_t { kEditClear = 6 };
// Action menu: items 1 to 5 are the model buttons.
enum : int16_t { kActionSlideLimits = 6 };
// Plot menu ("Demo Mode" is inserted after item 8 at start-up).
enum : int16_t {
    kPlotRun = 1,
    kPlotRunTiming = 2,
    kPlotFindPoint = 4,
    kPlotZoomIn = 5,
    kPlotAdjust = 7,
    kPlotNotes = 8,
    kPlotDemoMode = 9,
};
// Window menu: the commands, then one item per plot from kPlotListFirst, enabled exactly
// while its plot is hidden.
enum : int16_t {
    kWindowArrange = 1,
    kWindowAlign = 2,
    kWindowInformation = 3,
    kWindowTile = 5,
    kWindowStack = 6,
    kWindowTight = 7,
    kWindowTrueRatio = 9,
    kWindowShowAll = 11,
    kWindowClearAll = 12,
    kPlotListFirst = 14,  // the item of plot 0
};

// [SECTION] dialogs and templates

enum : int16_t {
    kTopicsDialog = 128,
    kInformationDialog = 129,
    kPlotAdjustDialog = 130,
    kRunTimingDialog = 131,
    kSlideLimitsDialog = 132,
    kParameterDialog = 133,
    kSaveChangesDialog = 134,   // "Save changes to the session?": Save, Cancel, Don't Save
    kSessionErrorDialog = 135,  // a session that cannot be opened or saved, and why
    kNotesDialog = 250,
    kTopicPageFirst = 251,  // the topic pages, opened by the topics' items 2 to 9
    kTopicPageLast = 258,
    kPlotWindowTemplate = 128,     // WIND: every plot window
    kControlWindowTemplate = 129,  // WIND: the Controls window
    kButtonTemplate = 135,         // CNTL: a push button of the Controls window
    kSliderTemplate = 137,         // CNTL: a slider of the Controls window
};

}  // namespace shell
