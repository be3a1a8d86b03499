#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/graphics/Image.h"

#include <optional>
#include <string>

namespace platform {

// A mouse pointer: one of the system's shapes, named as CSS names them ("default", "text", "pointer"), or
// a picture with a hot spot. set() makes it current; a windowing backend shows the current cursor.
class Cursor {
public:
    Cursor() = default;
    Cursor(Image image, Point hotSpot) : m_name("custom"), m_image(std::move(image)), m_hotSpot(hotSpot) {}

    static Cursor arrowCursor() { return Cursor("default"); }
    static Cursor IBeamCursor() { return Cursor("text"); }
    static Cursor pointingHandCursor() { return Cursor("pointer"); }
    static Cursor crosshairCursor() { return Cursor("crosshair"); }
    static Cursor openHandCursor() { return Cursor("grab"); }
    static Cursor closedHandCursor() { return Cursor("grabbing"); }
    static Cursor resizeLeftRightCursor() { return Cursor("ew-resize"); }
    static Cursor resizeUpDownCursor() { return Cursor("ns-resize"); }
    static Cursor operationNotAllowedCursor() { return Cursor("not-allowed"); }
    static Cursor dragCopyCursor() { return Cursor("copy"); }
    static Cursor dragLinkCursor() { return Cursor("alias"); }
    static Cursor contextualMenuCursor() { return Cursor("context-menu"); }

    const std::string& name() const { return m_name; }
    const std::optional<Image>& image() const { return m_image; }
    Point hotSpot() const { return m_hotSpot; }

    static Cursor currentCursor();
    void set() const;
    // A stack of cursors over the current one.
    void push() const;
    static void pop();

    bool operator==(const Cursor& other) const { return m_name == other.m_name && m_hotSpot == other.m_hotSpot; }

private:
    explicit Cursor(std::string name) : m_name(std::move(name)) {}

    std::string m_name = "default";
    std::optional<Image> m_image;
    Point m_hotSpot;
};

} // namespace platform
