#pragma once

#include "winimport/QXWINDisplayableObject.h"
#include "winimport/QXWINStdTime.h"

// The dates of a node, in Windows standard time with a resolution each.
class QXWINTimeInfo : public QXWINDisplayableObject {
public:
    QX_PERSISTENT_CLASS(QXWINTimeInfo)

    QXWINStdTime startTime() const { return QXWINStdTime(m_startTime); }
    QXWINStdTime endTime() const { return QXWINStdTime(m_endTime); }
    int32_t startFormatRes() const { return m_startFormatRes; }
    int32_t endFormatRes() const { return m_endFormatRes; }
    const std::optional<std::string>& timeInfoGroupObjectId() const { return m_groupObjectId; }

    // A time stored as a 64-bit integer is read as a double; "EndIsRelative" makes the end start + end.
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    double m_startTime = 0, m_endTime = 0;
    int32_t m_startFormatRes = 0, m_endFormatRes = 0;
    std::optional<std::string> m_groupObjectId;
};
