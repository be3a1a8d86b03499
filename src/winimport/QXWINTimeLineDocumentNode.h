#pragma once

#include "winimport/QXWINDocumentNode.h"

class QXWINBaseNode;

// The root object of a timeline. Its title node brings no references into the map: the importer empties
// the title node's resources once every object is loaded.
class QXWINTimeLineDocumentNode : public QXWINDocumentNode {
public:
    QX_PERSISTENT_CLASS(QXWINTimeLineDocumentNode)
    std::shared_ptr<QXWINBaseNode> titleNode() const { return m_titleNode.lock(); }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    bool m_showTimeSpan = false, m_breakTimeline = false, m_showFlatStructure = false,
         m_shrinkTimelineWhenBreaks = false, m_showTitle = false;
    int32_t m_timeLineWidth = 0, m_minTimeLineWidth = 0, m_unitWidth = 0, m_timeBreakWidth = 0;
    QXWINRef<QXWINBaseNode> m_titleNode;
};
