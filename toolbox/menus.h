// Menus: built from the resource file, shown on every top-level window's menu bar.
//
// Linux has no global menu bar, so each window that carries the menus (plot windows, the
// Controls window) shows the same menus; a command thus acts on the window in front. A
// choice, by mouse or by its key equivalent (Ctrl+key), arrives as one queued
// kMenuChoiceEvent whose message is (menu << 16) | item. Items are numbered from 1 and
// separators count as items. A menu's enabled states, marks and texts are shared by all
// menu bars. The item marked as the quit command queues the quit request instead.
#pragma once

#include <cstdint>

#include "toolbox/types.h"

namespace toolbox {

// The menu with resource number id (the same menu every time); nullptr if missing.
MenuRef GetMenu(int16_t id);
// A menu not from the resource file (context menus), empty, with a counted-string title.
MenuRef NewMenu(int16_t id, const unsigned char* title);

// Adds the menu to the menu bar before the menu numbered beforeId (0: at the end).
void InsertMenu(MenuRef m, int16_t beforeId);
// Shows the menu bar's menus on every window that carries the menus.
void DrawMenuBar();
// Title highlighting belongs to Qt here; kept for the shell's calling rules.
void HiliteMenu(int16_t id);

// Inserts one item (counted string; "-" makes a separator) after item afterItem (0: first).
void InsertMenuItem(MenuRef m, const unsigned char* text, int16_t afterItem);
// Appends one item.
void AppendMenuItemText(MenuRef m, const unsigned char* text);
void DeleteMenuItem(MenuRef m, int16_t item);
int16_t CountMenuItems(MenuRef m);
void GetMenuItemText(MenuRef m, int16_t item, unsigned char* text);
void SetMenuItemText(MenuRef m, int16_t item, const unsigned char* text);
// Item 0 stands for the whole menu.
void EnableMenuItem(MenuRef m, int16_t item);
void DisableMenuItem(MenuRef m, int16_t item);
bool IsMenuItemEnabled(MenuRef m, int16_t item);
// The check mark; the shell keeps it, a choice does not toggle it.
void CheckMenuItem(MenuRef m, int16_t item, bool checked);
bool IsMenuItemChecked(MenuRef m, int16_t item);
// The key equivalent of an item as its character ('\0' if none).
char GetItemCmd(MenuRef m, int16_t item);

// The enabled item of the menu bar whose key equivalent is c (any case):
// (menu << 16) | item, or 0 if none.
int32_t MenuKey(char c);
// Presses in the menu bar are Qt's here; choices arrive as kMenuChoiceEvent. Returns 0.
int32_t MenuSelect(Point global);

// Makes sub the submenu of item (a popped-up menu's item opens it).
void SetItemSubmenu(MenuRef m, int16_t item, MenuRef sub);
// Pops the menu up at a global point and returns (menu << 16) | item of the choice, or 0;
// a choice in a submenu carries the submenu's number.
int32_t PopUpMenuSelect(MenuRef m, Point global);

// Test support: chooses an item as the user would (nothing if it or its menu is
// disabled); the next PopUpMenuSelect returns item (of the submenu numbered menuId, if
// given) without showing the menu (0: cancelled).
void InjectMenuChoice(int16_t menuId, int16_t item);
void InjectPopUpChoice(int16_t item, int16_t menuId = 0);

}  // namespace toolbox
