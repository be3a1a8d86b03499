// The export sheet in a real GTK window on a virtual X display (run by run-under-xvfb.sh): Ctrl+E opens it over
// the document window, a real click picks the picture type and another exports; pdfinfo reads the file written.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "importexport/ExportOptions.h"
#include "importexport/QXExportTypes.h"
#include "model/QXDocumentNode.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Workspace.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "window/QXExportPanelController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

class ExportSheetGtkTest : public windowtest::GtkWindowTest {
protected:
    void TearDown() override {
        Workspace::shared().setOpener(nullptr);
        GtkWindowTest::TearDown();
    }
    // Clicks the middle of a view's rectangle on the screen.
    bool click(Window& window, const View& view, Rect rect) {
        const Rect inWindow = view.convertRectToView(rect, nullptr);
        auto at = gtk->screenPointOfWindowPoint(window, {inWindow.midX(), inWindow.midY()});
        if (!at)
            return false;
        char arguments[96];
        std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 1", int(at->x), int(at->y));
        return xdotool(arguments);
    }
};

TEST_F(ExportSheetGtkTest, CtrlEOpensTheSheetAndAClickedTypeExports) {
    if (!testsupport::hasTool("pdfinfo"))
        GTEST_SKIP() << "pdfinfo missing";
    testsupport::TemporaryFolder folder;
    // The File menu's export item, as the application installs it.
    windowtest::installMenuItem("File", "Export...", "export:", "e")->setTag(-1);
    // The native file chooser stands in for nothing here: the file is named by script; alerts answer "No".
    Application::shared().setModalResponder([&](Window& window) -> std::optional<int64_t> {
        if (dynamic_cast<OpenPanel*>(&window))
            return ModalResponseCancel;
        if (auto* save = dynamic_cast<SavePanel*>(&window)) {
            save->setURL(folder.file("map"));
            return ModalResponseOK;
        }
        if (Alert::alertOfWindow(window))
            return AlertSecondButtonReturn;
        return std::nullopt;
    });
    Workspace::shared().setOpener([](const std::string&) { return true; });

    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto& controller = *open.controller;
    auto window = controller.window();
    // The picture set writes PDF, which pdfinfo reads.
    controller.documentNode()->optionsForName("export.picture") = pictureExportOptions();
    controller.documentNode()->optionsForName("export.picture")[kPictureExport_PictureFormat] = int64_t(3);
    controller.documentNode()->optionsForName("export")[ExportLastViewKey] = int64_t(QXExportTypes::RTF);
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(*window, {0, 0}).has_value(); }, 10));
    gtk->runUntil([] { return false; }, 0.5);

    // Ctrl+E on the focused window opens the sheet on the type used last.
    const std::string title = window->title();
    ASSERT_TRUE(xdotool("search --sync --onlyvisible --name '" + title + "' windowfocus --sync key ctrl+e"));
    ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() != nullptr; }, 10)) << "no sheet for Ctrl+E";
    auto& sheet = controller.exportPanelController();
    auto panel = sheet.exportPanel();
    EXPECT_EQ(sheet.exportType(), QXExportTypes::RTF);
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(*panel, {0, 0}).has_value(); }, 10));
    gtk->runUntil([] { return false; }, 0.5);

    // A click on the Picture button shows its pane.
    auto matrix = sheet.toolMatrix();
    ASSERT_TRUE(matrix);
    int64_t row = 0, column = 0;
    for (int64_t i = 0; i < matrix->numberOfColumns(); ++i)
        if (matrix->cellAtRowColumn(0, i)->tag() == QXExportTypes::Picture)
            column = i;
    ASSERT_TRUE(click(*panel, *matrix, matrix->cellFrameAtRowColumn(row, column)));
    ASSERT_TRUE(gtk->runUntil([&] { return sheet.exportType() == QXExportTypes::Picture; }, 5));
    EXPECT_TRUE(sheet.pictureViewController());

    // A click on "Export..." writes the picture.
    ASSERT_TRUE(click(*panel, *sheet.nextButton(), sheet.nextButton()->bounds()));
    const std::string pdf = folder.file("map.pdf");
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::exists(pdf) && !sheet.isExporting(); }, 20));
    bool read = false;
    const std::string info = testsupport::commandOutput("pdfinfo " + testsupport::shellQuoted(pdf), &read);
    EXPECT_TRUE(read) << info;
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

} // namespace

#endif
