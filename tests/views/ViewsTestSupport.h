/*
 * Lets outline and project tests run a view without a real window controller. OutlineFixture hands
 * its document and outline to a TestWindow, and a test then calls attach to connect the view. From
 * there commands are collected as strings, and selections are stored and passed on to the
 * outline's context. Alerts can be answered without a user, and the title helpers turn the tree
 * into strings that are easy to compare.
 */
#pragma once

#include "project/ProjectTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "views/QXOutlineMapView.h"
#include "views/QXWindowControlling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The window as the views see it: a document, the layout shown, the selection (handed on to the outline's
// context, as the window controller does) and the commands sent to it.
struct TestWindow : QXWindowControlling {
    std::shared_ptr<QXDocumentNode> document;
    int layout = 3;
    QXSelection::Ptr current;
    std::vector<std::string> commands;
    // Not owned. While it is null, a selection is stored and goes no further.
    QXOutlineMapView* outline = nullptr;
    std::vector<std::shared_ptr<QXDocumentNode>> others;

    QXDocumentNode* documentNode() const override { return document.get(); }
    int documentLayout() const override { return layout; }
    QXSelection::Ptr selection() override { return current ? current : QXSelection::selection(); }
    void setSelection(QXSelection::Ptr selection) override {
        // A null selection is stored as null, but the outline's context and callers of selection()
        // get QXSelection::selection() in its place. Before the outline has a context the
        // selection is only stored.
        current = selection;
        if (outline && outline->layoutContext())
            outline->layoutContext()->setSelection(selection ? selection : QXSelection::selection());
    }
    void performCommand(const std::string& action, platform::UserInterfaceItem*) override {
        commands.push_back(action);
    }
    std::vector<std::shared_ptr<QXDocumentNode>> openDocumentNodes() const override {
        // The window's own document comes last, after the others.
        auto all = others;
        all.push_back(document);
        return all;
    }
    QXPrintingView* printingView() override { return nullptr; }
    QXDocumentPrintView* documentPrintView() override { return nullptr; }
};

// Answers every alert with its first button and keeps what they said.
struct AlertRecorder {
    std::vector<std::string> messages;
    AlertRecorder() {
        platform::Application::shared().setModalResponder([this](platform::Window& window) -> std::optional<int64_t> {
            // A modal window that is no alert gets the same answer but leaves no message.
            if (auto* alert = platform::Alert::alertOfWindow(window))
                messages.push_back(alert->messageText() + " / " + alert->informativeText());
            return platform::AlertFirstButtonReturn;
        });
    }
    // The responder holds this object's address, so it must go with it. Clearing does not bring
    // back an earlier responder, so use one recorder at a time.
    ~AlertRecorder() { platform::Application::shared().setModalResponder(nullptr); }
};

// A project document with an outline attached to a test window.
struct OutlineFixture : ProjectFixture {
    TestWindow window;
    std::shared_ptr<QXOutlineMapView> outline = std::make_shared<QXOutlineMapView>(platform::Rect{0, 0, 900, 400});

    explicit OutlineFixture(int32_t timeScale = 6) {
        // A scale of 6 leaves the document as ProjectFixture made it.
        if (timeScale != 6)
            document->setTimeScaleTypeWithoutCreatingPMEngine(timeScale);
        window.document = document;
        window.outline = outline.get();
    }
    ~OutlineFixture() {
        // Detached while the window and document still exist; the run loop then finishes queued
        // work before the members are destroyed.
        outline->detachFromController();
        platform::RunLoop::main().runUntilIdle();
    }
    void attach(int layout = 3) {
        window.layout = layout;
        outline->attachToController(window);
        platform::RunLoop::main().runUntilIdle();
    }
    // Indents by two spaces per level, so a row at level 2 starts with four.
    std::vector<std::string> rowTitles() {
        std::vector<std::string> titles;
        for (int64_t row = 0; row < outline->numberOfRows(); ++row)
            titles.push_back(std::string(outline->levelForRow(row) * 2, ' ') + outline->branchAtRow(row)->title());
        return titles;
    }
    // A null parent stands for the top of the document and gives the root branches.
    std::vector<std::string> childTitles(QXBranchNode* parent) {
        std::vector<std::string> titles;
        for (const auto& child : parent ? parent->branches() : document->rootBranches())
            titles.push_back(child->title());
        return titles;
    }
};
