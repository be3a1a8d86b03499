/*
 * Lets a test run project panel code without a real window: the fixture points its window at the
 * project's document, the test sets the selection through it, and each modal alert raised
 * meanwhile gets the first button as its answer.
 */
#pragma once

#include "project/ProjectTestSupport.h"

#include "canvas/QXSelection.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "views/QXWindowControlling.h"

#include <memory>
#include <vector>

// The window side a project panel talks to: the document and a selection the test sets. Alerts are answered
// by a script that counts them.
struct PanelWindow : QXWindowControlling {
    // Not owned: it points at the document of the fixture's base, which is destroyed after this
    // window.
    QXDocumentNode* document = nullptr;
    QXSelection::Ptr current;
    int layout = 7;
    QXDocumentNode* documentNode() const override { return document; }
    int documentLayout() const override { return layout; }
    QXSelection::Ptr selection() override { return current; }
    void setSelection(QXSelection::Ptr selection) override { current = std::move(selection); }
    QXPrintingView* printingView() override { return nullptr; }
    QXDocumentPrintView* documentPrintView() override { return nullptr; }
};

struct PanelFixture : ProjectFixture {
    PanelWindow window;
    int alerts = 0;
    PanelFixture() {
        window.document = document.get();
        platform::Application::shared().setModalResponder([this](platform::Window&) -> std::optional<int64_t> {
            ++alerts;
            return platform::AlertFirstButtonReturn;
        });
    }
    // The responder captures this fixture but is held by the shared application, so it has to be
    // taken out before the fixture goes.
    ~PanelFixture() { platform::Application::shared().setModalResponder(nullptr); }
    void select(const std::vector<std::shared_ptr<QXBranchNode>>& branches) {
        QXSelection::Nodes nodes(branches.begin(), branches.end());
        window.current = QXSelection::selectionWithArray(nodes);
    }
};
