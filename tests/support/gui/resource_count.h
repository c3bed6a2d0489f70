#pragma once
// Counts of what a process holds, for leak checks around many paints or create/destroy
// cycles. Wine 8 answers 0 to GetGuiResources and GetProcessHandleCount, so these walk the
// handle ranges themselves: compare two counts taken the same way, never against a number.

#include <windows.h>

namespace corvane::gui_test {

// GDI objects of this process (DCs, bitmaps, pens, brushes, fonts, regions...): every handle
// value of the GDI table that GetObjectType recognises.
int gdiObjectCount();

// USER objects of this process that widgets make: its windows (top-level and children,
// hidden ones too) and its menus.
int userObjectCount();

// Kernel handles of this process: every handle value that GetHandleInformation accepts.
int kernelHandleCount();

}  // namespace corvane::gui_test
