/*
 * Holds a note's text, offset and window size for loadFromStorage() to fill; text() returns a
 * reference into the object, valid only while it lives.
 */
#pragma once

#include "winimport/QXWINDisplayableObject.h"
#include "winimport/WinValueTypes.h"

// The plain text note of a node.
class QXWINTextNote : public QXWINDisplayableObject {
public:
    QX_PERSISTENT_CLASS(QXWINTextNote)

    const std::optional<std::string>& text() const { return m_text; }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    // Empty until a load finds "NoteText".
    std::optional<std::string> m_text;
    tagPOINT m_noteOffset;
    int32_t m_windowSizeX = 200, m_windowSizeY = 150;
};
