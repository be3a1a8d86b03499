#pragma once

#include "document/QXDocument.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Window.h"
#include "project/QXProjectModelGlue.h"
#include "window/QXWindowController.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace windowtest {

// A document of the examples opened in a headless window.
struct OpenWindow {
    std::shared_ptr<QXDocument> document;
    std::shared_ptr<QXWindowController> controller;

    explicit OpenWindow(const std::string& path = "examples/welcome.zvd") {
        QXProjectModelGlue::install();
        platform::Error error;
        document = path.empty() ? QXDocument::withType(QXPlexmoraDocumentType, &error)
                                : QXDocument::withContentsOfFile(path, &error);
        EXPECT_TRUE(document) << error.failureReason;
        if (!document)
            return;
        controller = std::make_shared<QXWindowController>();
        document->addWindowController(controller);
        controller->setQXDocument(document);
        controller->window()->setFrame({0, 0, 1000, 700});
        controller->showWindow();
        platform::RunLoop::main().runUntilIdle();
    }
    ~OpenWindow() {
        if (controller && controller->isWindowLoaded())
            controller->window()->close();
        if (controller)
            controller->setQXDocument(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }
};

} // namespace windowtest
