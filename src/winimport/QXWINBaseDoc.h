#pragma once

#include "winimport/QXWINLoading.h"

class QXPersistentObjectManager;
class QXWINTimeType;

// The document object of a Windows-edition file; the import starts from the last one of the stream.
class QXWINBaseDoc : public QXPersistentObject {
public:
    QX_PERSISTENT_CLASS(QXWINBaseDoc)

    // The document the import works on: the last document object the manager holds (in registration order),
    // so each import has its own and none is shared between threads.
    static std::shared_ptr<QXWINBaseDoc> currentDocument(const QXPersistentObjectManager* pom);

    std::shared_ptr<QXPersistentObject> documentNode() const { return m_documentNode.lock(); }
    std::shared_ptr<QXWINTimeType> timeType() const { return m_timeType.lock(); }
    std::shared_ptr<QXPersistentObject> drawNode() const { return m_drawNode.lock(); }

    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    QXWINRef<QXPersistentObject> m_drawNode;
    QXWINRef<QXPersistentObject> m_documentNode;
    QXWINList m_resources;
    QXWINRef<QXWINTimeType> m_timeType;
    bool m_showInfoView = false;
    bool m_showTaskNames = false, m_showResources = false, m_showHrzLines = false, m_showVrtLines = false,
         m_showToday = false;
    std::optional<platform::Color> m_taskbarColor, m_taskbarFillColor, m_taskbarTodayColor, m_taskbarCritPathColor;
};
