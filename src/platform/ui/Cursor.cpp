/*
 * Keeps one current cursor for the whole process and a stack of earlier ones, telling the backend
 * only when set() brings a different cursor.
 */
#include "platform/ui/Cursor.h"

#include "platform/ui/Application.h"

#include <vector>

namespace platform {

namespace {
Cursor& current() {
    static Cursor cursor;
    return cursor;
}
std::vector<Cursor>& stack() {
    static std::vector<Cursor> cursors;
    return cursors;
}
} // namespace

Cursor Cursor::currentCursor() {
    return current();
}

void Cursor::set() const {
    if (current() == *this)
        return;
    current() = *this;
    Application::shared().backend().cursorDidChange(*this);
}

void Cursor::push() const {
    stack().push_back(current());
    set();
}

void Cursor::pop() {
    if (stack().empty())
        return;
    // Copied out first, since pop_back() destroys the element that back() refers to.
    Cursor previous = stack().back();
    stack().pop_back();
    previous.set();
}

} // namespace platform
