#pragma once

#include "winimport/QXWINMindMapBaseDoc.h"

// The mind-map document of the Windows edition; its own settings are read but not imported.
class QXWINMindMapDoc : public QXWINMindMapBaseDoc {
public:
    QX_PERSISTENT_CLASS(QXWINMindMapDoc)

    bool loadFromStorage(QXBasePersistentStorage& storage) override;
    // Days-to, weeks-to, months-to and years-to.
    const std::array<bool, 4>& endTimeDefinitions() const { return m_endTimeDefinitions; }

private:
    bool m_autoLayout = false;
    int32_t m_scrollPositionX = 0, m_scrollPositionY = 0, m_docVersion = 0, m_docCompatible = 0;
    std::array<bool, 4> m_endTimeDefinitions{};
    QXWINList m_additionalFolders;
};
