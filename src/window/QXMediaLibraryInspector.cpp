/*
 * Puts the media library into the inspector sidebar by forwarding title and view requests to a
 * library controller that is made on first need. That controller follows the document of the
 * inspector's window controller, and its workers are stopped when the inspector is invalidated or
 * destroyed.
 */
#include "window/QXMediaLibraryInspector.h"

#include "inspectors/QXInspectedWindow.h"
#include "inspectors/QXInspectorManager.h"
#include "media/QXMCMediaController.h"

QXMediaLibraryInspector::QXMediaLibraryInspector() = default;

QXMediaLibraryInspector::~QXMediaLibraryInspector() {
    // In a destructor the call reaches this class's own invalidate(), so the workers stop even
    // when nobody invalidated the inspector before.
    invalidate();
}

void QXMediaLibraryInspector::registerWithInspectorManager() {
    QXInspectorManager::registerInspectorClass("QXMCMediaController",
                                               [] { return std::make_shared<QXMediaLibraryInspector>(); });
}

QXMCMediaController& QXMediaLibraryInspector::mediaController() {
    // Made on the first request for a title or view and given the current document at once, so no
    // earlier change of controller is missed.
    if (!m_media) {
        m_media = std::make_shared<QXMCMediaController>();
        m_media->setDocumentNode(controller() ? controller()->documentNode() : nullptr);
    }
    return *m_media;
}

bool QXMediaLibraryInspector::isApplicable() {
    return controller() && controller()->activeInspectorType() == 1;
}

std::string QXMediaLibraryInspector::inspectorTitle() {
    return mediaController().inspectorTitle();
}

std::shared_ptr<platform::View> QXMediaLibraryInspector::inspectorView() {
    return mediaController().containerView();
}

void QXMediaLibraryInspector::controllerDidChange() {
    // Without a library controller there is nothing to update: mediaController() reads the
    // document when it makes one.
    if (m_media)
        m_media->setDocumentNode(controller() ? controller()->documentNode() : nullptr);
}

void QXMediaLibraryInspector::invalidate() {
    if (m_media)
        m_media->stopWorkers();
}
