/*
 * Reads a node's times, their resolutions and the group id, turning a relative end into an
 * absolute one.
 */
#include "winimport/QXWINTimeInfo.h"

bool QXWINTimeInfo::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadDouble(m_startTime, "StartTime");
    storage.loadDouble(m_endTime, "EndTime");
    bool relative = false;
    // Both times must be read before this: start 1000 with a relative end of 50 becomes 1050.
    if (storage.loadBOOL(relative, "EndIsRelative") && relative)
        m_endTime = m_startTime + m_endTime;
    storage.loadInt(m_startFormatRes, "StartFormatResolution");
    storage.loadInt(m_endFormatRes, "EndFormatResolution");
    if (auto text = storage.loadStringWithPropertyName("TimeInfoGroupObjectId"))
        m_groupObjectId = text;
    return QXWINDisplayableObject::loadFromStorage(storage);
}
