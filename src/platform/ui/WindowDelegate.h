#pragma once

#include "platform/foundation/Geometry.h"

namespace platform {

class Responder;
class TextView;
class Window;

// What a window asks and tells its delegate; every message has a neutral default.
class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window&) { return true; }
    virtual void windowWillClose(Window&) {}
    virtual Size windowWillResize(Window&, Size proposed) { return proposed; }
    virtual void windowDidResize(Window&) {}
    virtual void windowDidMove(Window&) {}
    virtual void windowDidBecomeKey(Window&) {}
    virtual void windowDidResignKey(Window&) {}
    virtual void windowDidBecomeMain(Window&) {}
    virtual void windowDidResignMain(Window&) {}
    virtual void windowDidEndSheet(Window&) {}
    // The window became or stopped being the application's key child window.
    virtual void windowDidBecomeKeyChild() {}
    virtual void windowDidResignKeyChild() {}
    // A field editor of the delegate's own for `object`; null for the window's shared one.
    virtual TextView* windowWillReturnFieldEditor(Window&, Responder*) { return nullptr; }
};

} // namespace platform
