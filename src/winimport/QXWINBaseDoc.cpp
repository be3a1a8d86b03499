/*
 * Finds the document object of an import and reads its stored fields: references to the nodes and
 * time type, the resource list, display flags and task bar colours.
 */
#include "winimport/QXWINBaseDoc.h"

#include "winimport/QXPersistentObjectManager.h"
#include "winimport/QXWINTimeType.h"

std::shared_ptr<QXWINBaseDoc> QXWINBaseDoc::currentDocument(const QXPersistentObjectManager* pom) {
    if (!pom)
        return nullptr;
    // Released documents are not in this list, so the last one still alive is chosen, or null if
    // there is none.
    auto documents = pom->getObjectsByType<QXWINBaseDoc>();
    return documents.empty() ? nullptr : documents.back();
}

bool QXWINBaseDoc::loadFromStorage(QXBasePersistentStorage& storage) {
    loadWINRef(storage, "DrawNode", m_drawNode);
    loadWINRef(storage, "DocumentNode", m_documentNode);
    loadWINList(storage, "Resources", m_resources);
    loadWINRef(storage, "TimeType", m_timeType);
    storage.loadBOOL(m_showInfoView, "ShowInfoView");
    storage.loadBOOL(m_showTaskNames, "ShowTaskNames");
    storage.loadBOOL(m_showResources, "ShowResources");
    storage.loadBOOL(m_showHrzLines, "ShowHrzLines");
    storage.loadBOOL(m_showVrtLines, "ShowVrtLines");
    storage.loadBOOL(m_showToday, "ShowToday");
    // A colour that cannot be loaded leaves its member unchanged, which keeps "not given" distinct
    // from a real colour.
    if (auto color = loadRawARGBColor(storage, "TaskbarColor"))
        m_taskbarColor = color;
    if (auto color = loadRawARGBColor(storage, "TaskbarFillColor"))
        m_taskbarFillColor = color;
    if (auto color = loadRawARGBColor(storage, "TaskbarTodayColor"))
        m_taskbarTodayColor = color;
    if (auto color = loadRawARGBColor(storage, "TaskbarCritPathColor"))
        m_taskbarCritPathColor = color;
    // The outcome is the base class's alone; the loads above do not affect it.
    return QXPersistentObject::loadFromStorage(storage);
}
