/*
 * Checks what a map file carries besides its content: interface state, preview, thumbnail and
 * legend position. The usual path is to set something up in an open window, save to a temporary
 * folder, then read the file back through a second window or a separate document node. Other tests
 * call the picture code directly or run the program from the command line, with no window
 * involved. The legend maker is static, so it is set before the window opens and cleared at the
 * end.
 */
#include "window/WindowTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "exporting/QXMapPreview.h"
#include "inspectors/QXLegendInspector.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/graphics/Image.h"
#include "support/TestSupport.h"
#include "views/QXDocumentView.h"
#include "window/QXViewsLayoutManager.h"

#include <cmath>

using windowtest::OpenWindow;

TEST(QXWindowStateTest, InterfaceStateIsSavedAndReadBack) {
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("state.zvd");
    {
        // The inner scope ends this window before the file is reopened, so the values checked
        // later come from the file and not from a live controller.
        OpenWindow open;
        auto& controller = *open.controller;
        controller.setDocumentLayout(QXLayoutTopDown);
        controller.viewOfKind(QXWindowController::ViewKind::TopDown);
        controller.documentViewInterface()->setScaleFactor(1.5);
        controller.viewsManager().setTextNoteHeight(180);
        controller.setTextNoteVisible(true);
        controller.layoutDocumentViews(true);
        platform::Error error;
        ASSERT_TRUE(open.document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, &error))
            << error.failureReason;
        auto& options = controller.documentNode()->userInterfaceOptions();
        // Saving puts these keys into the document node's options, which the test reads through a
        // reference to the live node.
        for (const char* key : {"QXLegendShow", "QXFormatBarShow", "QXCurrentDocumentScale", "QXTextNoteVisible",
                                "QXTextNoteHeight"})
            EXPECT_TRUE(options.contains(key)) << key;
        // No legend was shown in this window, so there is no position to record, even though
        // QXLegendShow itself is written.
        EXPECT_FALSE(options.contains("QXLegendOrigin"));
    }
    OpenWindow reopened(path);
    auto& controller = *reopened.controller;
    EXPECT_EQ(controller.documentLayout(), QXLayoutTopDown);
    EXPECT_DOUBLE_EQ(controller.documentViewInterface()->scaleFactor(), 1.5);
    EXPECT_TRUE(controller.isTextNoteVisible());
    EXPECT_EQ(controller.viewsManager().textNoteHeight(), 180);
}

// The pictures written on save: the preview in the map's proportions, and the layout's picture as thumbnail.
TEST(QXWindowStateTest, SaveWritesPreviewAndThumbnail) {
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("pictures.zvd");
    OpenWindow open;
    platform::Error error;
    ASSERT_TRUE(open.document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, &error));
    // Loads a separate node from the saved file, so the checks concern what was written and not
    // what the window holds in memory.
    auto node = QXDocumentNode::withFilePath(path, &error);
    ASSERT_TRUE(node);
    auto preview = node->preview();
    auto thumbnail = node->thumbnail();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(thumbnail);
    // Lays the map out again in the picture's layout to learn the proportions the preview should
    // have.
    auto context = QXLayoutContext::create(node, node->layoutForName(QXMapPreview::pictureLayoutName(
                                                     node->documentLayout())));
    auto cells = context->cellsBounds();
    // The bounds were copied into cells, so they can still be used after the context is
    // invalidated.
    context->invalidate();
    const double ratio = cells.width() / cells.height();
    EXPECT_NEAR(preview->size().width / preview->size().height, ratio, 0.05);
    // This picture depends on the layout alone, not on the map's content, so an exact comparison
    // of the data is possible.
    const platform::Data mindMapPicture = QXMapPreview::layoutThumbnail(QXLayoutMindMap);
    EXPECT_EQ(node->dataNamed("thumbnail"), mindMapPicture);
    // Two saves without an edit reuse the pictures; an edit draws them again.
    auto& cache = open.controller->cachedPreview();
    // The cache is held by reference, so the later checks see its current content.
    ASSERT_TRUE(cache.contains("preview_data"));
    EXPECT_EQ(cache["thumbnail_data"], mindMapPicture);
    auto first = cache["preview_data"];
    open.document->undoManager().beginUndoGrouping();
    // Gives up the node read from disk; the edit that follows is made on the window's own
    // document.
    node.reset();
    open.controller->documentNode()->rootBranches().front()->setTitle("A much longer title than the welcome one");
    open.document->undoManager().endUndoGrouping();
    EXPECT_FALSE(cache.contains("preview_data"));
    EXPECT_FALSE(cache.contains("thumbnail_data"));
    // A save in the Gantt layout stores its picture; asked off the main thread, only that picture is stored and the
    // cache is left alone.
    open.controller->setDocumentLayout(QXLayoutGantt);
    auto* saved = open.controller->documentNode();
    // Both pictures are removed first, so whatever is present after the next call was stored by
    // that call.
    saved->removeDataNamed("preview");
    saved->removeDataNamed("thumbnail");
    open.controller->savePreviewImages(false);
    EXPECT_EQ(saved->dataNamed("thumbnail"), QXMapPreview::layoutThumbnail(QXLayoutGantt));
    EXPECT_FALSE(saved->hasDataNamed("preview"));
    EXPECT_TRUE(cache.empty());
    // An ordinary save writes both pictures again, including the preview left out above.
    ASSERT_TRUE(open.document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::Save, &error));
    auto gantt = QXDocumentNode::withFilePath(path, &error);
    ASSERT_TRUE(gantt);
    EXPECT_EQ(gantt->dataNamed("thumbnail"), QXMapPreview::layoutThumbnail(QXLayoutGantt));
    EXPECT_NE(gantt->dataNamed("thumbnail"), mindMapPicture);
    EXPECT_TRUE(gantt->preview());
}

TEST(QXWindowStateTest, EmptyMapGivesASmallPreviewOfThePage) {
    platform::Error error;
    auto document = QXDocument::withType(QXPlexmoraDocumentType, &error);
    ASSERT_TRUE(document);
    auto& node = *document->documentNode();
    // The size is an upper limit. A width under 200 shows that a small page is not enlarged to
    // fill 2048.
    auto picture = QXMapPreview::exportPicture(node, "mindmap", QXMapPreview::AllIncluded, {2048, 2048});
    ASSERT_TRUE(picture);
    EXPECT_LT(picture->size().width, 200);
    EXPECT_GT(picture->size().width, 0);
    // Stores both pictures straight into the node, without a window or a save.
    QXMapPreview::storePreviewImages(node);
    EXPECT_TRUE(node.preview());
    EXPECT_TRUE(node.thumbnail());
}

TEST(QXWindowStateTest, FittingKeepsProportions) {
    // 4096 by 1024 is halved to 2048 by 512, while 300 by 200 already fits and is not enlarged.
    // For 1000 by 4000 the height decides: 2048 / 4000 = 0.512, giving 512 by 2048. A maximum of
    // zero means no limit.
    struct Case {
        platform::Size size, maximum, expected;
    } cases[] = {
        {{4096, 1024}, {2048, 2048}, {2048, 512}},
        {{300, 200}, {2048, 2048}, {300, 200}},
        {{1000, 4000}, {2048, 2048}, {512, 2048}},
        {{1000, 4000}, {0, 0}, {1000, 4000}},
    };
    for (const auto& c : cases) {
        auto fitted = QXMapPreview::fitSize(c.size, c.maximum);
        EXPECT_NEAR(fitted.width, c.expected.width, 0.01);
        EXPECT_NEAR(fitted.height, c.expected.height, 0.01);
    }
}

// A command-line save (no window) draws the same pictures.
TEST(QXWindowStateTest, CommandLineSaveWritesPictures) {
    testsupport::TemporaryFolder folder;
    const std::string out = folder.file("saved.zvd");
    // Starts as false, so the test goes on only if the command reports success.
    bool ok = false;
    std::string command = PLEXMORA_PROGRAM;
    // The output path is quoted so that it stays one argument whatever characters the temporary
    // folder has. The example's path is relative, so the test depends on the working directory.
    command += " --outline examples/welcome.zvd --save-as " + testsupport::shellQuoted(out);
    testsupport::commandOutput(command, &ok);
    ASSERT_TRUE(ok);
    platform::Error error;
    auto node = QXDocumentNode::withFilePath(out, &error);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->preview());
    EXPECT_TRUE(node->thumbnail());
}

// The legend's place beside its window is saved while it shows and brings it back there on opening.
TEST(QXWindowStateTest, TheLegendOriginIsKeptAcrossASave) {
    // Must be in place before a window opens, since the controller's legend is expected to be the
    // one made here. The legend is given a plain pointer to its controller.
    QXWindowController::setLegendMaker([](QXWindowController& controller) -> std::shared_ptr<QXWindowPanel> {
        auto legend = QXLegendInspector::legendInspector();
        legend->setController(&controller);
        return legend;
    });
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("legend.zvd");
    const platform::Point placed{36, 48};
    {
        OpenWindow open;
        auto* legend = dynamic_cast<QXLegendInspector*>(open.controller->legendInspector());
        ASSERT_TRUE(legend);
        legend->show();
        // The position is set while the legend is visible, because a hidden one has no origin
        // saved.
        legend->setOrigin(placed);
        platform::Error error;
        ASSERT_TRUE(open.document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, &error))
            << error.failureReason;
        const auto& options = open.controller->documentNode()->userInterfaceOptions();
        ASSERT_TRUE(options.contains("QXLegendOrigin"));
        // The option is stored as text, so it is parsed back into a point before comparing.
        EXPECT_EQ(platform::pointFromString(options.at("QXLegendOrigin").stringValue()), placed);
        legend->hide();
        // Overwrites the remembered position, so that finding the legend at (36, 48) after
        // reopening is due to the file and not to this earlier window.
        legend->setLastPosition({0, 0});
    }
    {
        OpenWindow reopened(path);
        // Lets queued main-loop work finish before the legend is examined.
        platform::RunLoop::main().runUntilIdle();
        auto* legend = dynamic_cast<QXLegendInspector*>(reopened.controller->legendInspector());
        ASSERT_TRUE(legend);
        EXPECT_TRUE(legend->isVisible());
        EXPECT_EQ(legend->origin(), placed);
        // Hidden, the next save drops the origin.
        legend->hide();
        platform::Error error;
        ASSERT_TRUE(reopened.document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs,
                                                 &error));
        // The options loaded from the file still had this key, so the save has to remove it, not
        // merely skip writing it.
        EXPECT_FALSE(reopened.controller->documentNode()->userInterfaceOptions().contains("QXLegendOrigin"));
    }
    // Later tests would otherwise get legends from this maker.
    QXWindowController::setLegendMaker(nullptr);
}
