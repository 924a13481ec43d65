// Plain types that the shell and the toolbox share. No Qt here: the shell sees only
// these, never a QWidget or a QPainter.
//
// Coordinates follow the classic conventions the shell is written in:
//   - global and window-local pixel coordinates: h to the right, v downwards, int16;
//   - drawing-context coordinates: origin at the bottom-left of the content, y upwards,
//     one unit per pixel (see toolbox/draw.h).
#pragma once

#include <cstdint>

namespace toolbox {

struct Point {
    int16_t v = 0;
    int16_t h = 0;
};

struct Rect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

// A rectangle in drawing-context coordinates (origin bottom-left, y up).
struct CGRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// A point in drawing-context coordinates.
struct CGPoint {
    float x = 0;
    float y = 0;
};

// Opaque handles. The toolbox owns what they point to; the shell only passes them back.
struct Window;
struct Control;
struct Menu;
struct Dialog;
struct DrawContext;

using WindowRef = Window*;
using PortRef = Window*;  // a window's drawing port is the window itself
using ControlRef = Control*;
using MenuRef = Menu*;
using DialogRef = Dialog*;
using ContextRef = DrawContext*;

}  // namespace toolbox
