#pragma once

#include "BenchSupport.h"
#include "document/QXDocument.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "project/QXProjectModelGlue.h"
#include "shell/QXMainMenu.h"
#include "views/QXDocumentView.h"
#include "window/QXWindowController.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace bench {

// A generated map of `count` branches open in a 1200×800 document window with the editor's main menu, a topic of
// the first area selected. `settle` runs the window until what was asked of it shows.
struct EditFrameScene {
    std::shared_ptr<QXDocument> document;
    std::shared_ptr<QXWindowController> controller;
    platform::Window* window = nullptr;

    void open(size_t count, const std::function<void()>& settle) {
        QXProjectModelGlue::install();
        if (!platform::Application::shared().mainMenu())
            platform::Application::shared().setMainMenu(QXMainMenu::makeEditorMenu());
        platform::Error error;
        document = QXDocument::withContentsOfFile(savedMap(count), &error);
        if (!document)
            std::abort();
        controller = std::make_shared<QXWindowController>();
        document->addWindowController(controller);
        controller->setQXDocument(document);
        window = controller->window().get();
        window->setFrame({0, 0, 1200, 800});
        controller->showWindow();
        settle();
        auto topic = controller->documentNode()->rootBranches().front()->branches().front()->branches().front();
        controller->setSelection(QXSelection::selectionWithNode(topic));
        settle();
    }
    // The window is the key window and the map view inside its scroll view takes the keys.
    void focusMap() {
        window->makeKeyAndOrderFront();
        auto* scroll = dynamic_cast<platform::ScrollView*>(controller->documentView().get());
        window->makeFirstResponder(scroll ? scroll->documentView() : nullptr);
    }
};

// The scene of `count` branches, opened on first use and never closed: at exit the statics a document's teardown
// uses may be gone before it.
template <class Scene> Scene& sceneOf(size_t count) {
    static auto& scenes = *new std::map<size_t, std::unique_ptr<Scene>>;
    auto& found = scenes[count];
    if (!found)
        found = std::make_unique<Scene>(count);
    return *found;
}

} // namespace bench
