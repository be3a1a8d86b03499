#include "views/PrintTestSupport.h"
#include "views/ViewsTestSupport.h"

#include "utilities/ViewPixels.h"
#include "views/QXPrintJob.h"
#include "views/QXPrintLayoutView.h"
#include "views/QXZoomViewController.h"

using platform::Color;
using platform::Rect;

namespace {

// The thin lines and the backgrounds these views draw of their own follow the look: the light look keeps its
// greys, and the dark look shows none of them light. Each case names a box of the painted view holding only the line
// or the background (no text), and the grey the light look shows there.
TEST(ViewLinesLookTest, LinesAndBackgroundsFollowTheLook) {
    OutlineFixture outlineFixture;
    for (const char* title : {"Alpha", "Beta", "Gamma"})
        outlineFixture.addBranch(title);
    outlineFixture.attach();
    QXOutlineMapView& outline = *outlineFixture.outline;
    ASSERT_GE(outline.numberOfRows(), 2);
    const Rect firstRow = outline.rectOfRow(0);
    const double firstColumn = outline.tableColumns().front()->width() + outline.intercellSpacing().width;

    QXPrintJob job(outlineFixture.document, 0, printPaper({200, 280}, 10));
    auto preview = std::make_shared<QXPrintLayoutView>(&job, Rect{0, 0, 400, 400});
    auto parent = std::make_shared<platform::View>(Rect{0, 0, 400, 400});
    parent->addSubview(preview);
    preview->attachToController(job);

    QXZoomViewController zoom;
    auto strip = zoom.view();
    strip->setFrameSize({300, QXZoomViewController::height()});

    struct Case {
        const char* what;
        std::shared_ptr<platform::View> view;
        Rect box;
        Color light;
    };
    const Case cases[] = {
        {"the line under an outline's row", outlineFixture.outline, {0, firstRow.maxY() - 1, 200, 1}, Color::gray(0.85)},
        {"the line between an outline's columns",
         outlineFixture.outline,
         {firstColumn - 1, firstRow.minY() + 2, 1, firstRow.height() - 4},
         Color::gray(0.85)},
        {"the print preview's desk", preview, {0, 0, 3, 400}, Color::gray(0.93)},
        {"the zoom strip's top edge", strip, {0, 0, 300, 1}, Color::gray(0.8)},
    };
    for (bool dark : {false, true}) {
        uitest::LookScope look(dark);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (dark ? ", dark" : ", light"));
            auto superview = c.view->superview() ? c.view->superview()->shared_from_this() : nullptr;
            const Rect frame = c.view->frame();
            const auto painted = uitest::paintView(c.view, Color::rgb(1, 0, 1));
            if (superview) {
                superview->addSubview(c.view);
                c.view->setFrame(frame);
            }
            ASSERT_TRUE(painted);
            if (dark) {
                EXPECT_EQ(uitest::lightGreyPixels(*painted, c.box), 0);
            } else {
                const Color shown = painted->colorAtPixel(int(c.box.minX()), int(c.box.minY()));
                EXPECT_TRUE(uitest::nearColor(shown, c.light)) << shown.redComponent();
            }
        }
    }
}

} // namespace
