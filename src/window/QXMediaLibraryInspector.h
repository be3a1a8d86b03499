#pragma once

#include "inspectors/QXInspectorController.h"

#include <memory>

class QXMCMediaController;

// The media library as the sidebar's "Pictures" inspector: the inspector manager makes it under the name
// "QXMCMediaController" and shows the library's container view while the window's inspector type is 1. The media
// library lives in its own subsystem below the inspectors, so this class holds a library controller of its own and
// hands its view to the sidebar.
class QXMediaLibraryInspector : public QXInspectorController {
public:
    QXMediaLibraryInspector();
    ~QXMediaLibraryInspector() override;

    // Registers the maker with the inspector manager (once).
    static void registerWithInspectorManager();

    bool isApplicable() override;
    std::string inspectorTitle() override;
    std::shared_ptr<platform::View> inspectorView() override;
    void controllerDidChange() override;
    void invalidate() override;

    QXMCMediaController& mediaController();

private:
    std::shared_ptr<QXMCMediaController> m_media;
};
