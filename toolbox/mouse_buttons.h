// The middle mouse button. The event queue reports the left button (mouseDown/mouseUp,
// Button) and the right one (kContextMenuEvent); the middle button's press arrives as
// its own event kind and its state is read with MiddleButton.
#pragma once

#include <cstdint>

namespace toolbox {

// window, where (global): the middle button was pressed on the window's content.
inline constexpr uint16_t kMiddleButtonEvent = 30;

// True while the middle button is down (injected state in tests). Processes pending Qt
// events first.
bool MiddleButton();

// Test support: the middle button state that MiddleButton reports until cleared.
void InjectMiddleButton(bool down);
void ClearInjectedMiddleButton();

// Installs the filter that sees the middle button; called by itself when the
// application object is made.
void InstallMiddleButtonFilter();

}  // namespace toolbox
