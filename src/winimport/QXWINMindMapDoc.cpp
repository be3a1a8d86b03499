/*
 * Loads the view settings, the end-time flags in either of two forms, and last the base document,
 * whose answer is returned.
 */
#include "winimport/QXWINMindMapDoc.h"

bool QXWINMindMapDoc::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadBOOL(m_autoLayout, "AutoLayout");
    storage.loadLong(m_scrollPositionX, "ScrollPositionX");
    storage.loadLong(m_scrollPositionY, "ScrollPositionY");
    storage.loadInt(m_docVersion, "QXDocVersion");
    storage.loadInt(m_docCompatible, "QXDocCompatiple");
    uint8_t flags[4];
    // Exactly four bytes hold one flag each, and any non-zero byte is true: 1, 0, 0, 2 gives true,
    // false, false, true. Otherwise four separate properties are read.
    if (storage.loadBinarySizeWithPropertyName("EndTimeDefinitions") == 4 &&
        storage.loadBinary(flags, "EndTimeDefinitions", 4)) {
        for (size_t i = 0; i < 4; ++i)
            m_endTimeDefinitions[i] = flags[i] != 0;
    } else {
        const char* names[] = {"EndTimeDaysTo", "EndWeeksDaysTo", "EndMonthsDaysTo", "EndYearsDaysTo"};
        for (size_t i = 0; i < 4; ++i)
            storage.loadBOOL(m_endTimeDefinitions[i], names[i]);
    }
    loadWINList(storage, "AdditionalFolders", m_additionalFolders);
    return QXWINMindMapBaseDoc::loadFromStorage(storage);
}
