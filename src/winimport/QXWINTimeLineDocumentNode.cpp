/*
 * Reads the timeline's switches, widths and title node, then the properties of the base document
 * node.
 */
#include "winimport/QXWINTimeLineDocumentNode.h"

bool QXWINTimeLineDocumentNode::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadBOOL(m_showTimeSpan, "ShowTimeSpan");
    storage.loadBOOL(m_breakTimeline, "BreakTimeline");
    storage.loadBOOL(m_showFlatStructure, "ShowFlatStructure");
    storage.loadBOOL(m_shrinkTimelineWhenBreaks, "ShrinkTimelineWhenBreaks");
    storage.loadBOOL(m_showTitle, "ShowTitle");
    storage.loadInt(m_timeLineWidth, "TimeLineWidth");
    storage.loadInt(m_minTimeLineWidth, "MinTimeLineWidth");
    storage.loadInt(m_unitWidth, "UnitWidth");
    storage.loadInt(m_timeBreakWidth, "TimeBreakWidth");
    loadWINRef(storage, "TitleNode", m_titleNode);
    // The title is held by a reference that has to be locked and may give null, so resources are
    // cleared only if the node is available at this point.
    if (auto title = titleNode())
        title->clearResources();
    return QXWINDocumentNode::loadFromStorage(storage);
}
