#pragma once

#include "winimport/QXWINBaseDoc.h"
#include "winimport/QXWINSummaryInfo.h"

#include "platform/foundation/Geometry.h"

// A mind-map document object: its page size, and its summary (read, not imported).
class QXWINMindMapBaseDoc : public QXWINBaseDoc {
public:
    QX_PERSISTENT_CLASS(QXWINMindMapBaseDoc)

    const platform::Size& documentSize() const { return m_documentSize; }
    bool filesIntegrated() const { return m_filesIntegrated; }
    const QXWINSummaryInfo& summaryInfo() const { return m_summaryInfo; }

    // Its own properties, the base class's, then the summary; answers yes whatever those answered.
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    platform::Size m_documentSize;
    bool m_filesIntegrated = false;
    QXWINList m_documentsList;
    int32_t m_buildNr = 0, m_zoomFactor = 0, m_currentView = 0;
    std::optional<std::string> m_quennix;
    QXWINSummaryInfo m_summaryInfo;
};
