/*
 * Fills the document from one storage object: its own properties, then the base class's, then the
 * summary.
 */
#include "winimport/QXWINMindMapBaseDoc.h"

#include "winimport/WinValueTypes.h"

bool QXWINMindMapBaseDoc::loadFromStorage(QXBasePersistentStorage& storage) {
    tagSIZE size;
    if (storage.loadWinSize(size, "DocumentSize"))
        m_documentSize = {static_cast<double>(size.cx), static_cast<double>(size.cy)};
    // Only the presence of the property counts, not its value.
    m_filesIntegrated = storage.hasPropertyWithName("FilesIntegrated");
    loadWINList(storage, "DocumentsList", m_documentsList);
    storage.loadInt(m_buildNr, "BuildNr");
    storage.loadInt(m_zoomFactor, "ZoomFactor");
    storage.loadInt(m_currentView, "CurrentView");
    if (auto text = storage.loadStringWithPropertyName("Quennix"))
        m_quennix = text;
    QXWINBaseDoc::loadFromStorage(storage);
    // Starting from a fresh summary keeps values of an earlier load out.
    m_summaryInfo = QXWINSummaryInfo();
    m_summaryInfo.loadFromStorage(storage);
    return true;
}
