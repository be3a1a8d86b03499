#include "ViewPixels.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"
#include "utilities/HSHyperlinkPanel.h"
#include "utilities/HSProgressPanel.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(HSHyperlinkPanel, AcceptsOnlyAddressesSafeToOpen) {
    struct Case {
        const char* text;
        bool safe;
    } cases[] = {
        {"https://example.org/a?b=c#d", true},
        {"HTTP://example.org", true},
        {"ftp://user@files.example.org/pub", true},
        {"mailto:someone@example.org", true},
        {"file:///home/user/notes.txt", true},
        {"file://localhost/tmp/x", true},
        {"", false},
        {"example.org", false},
        {"javascript:alert(1)", false},
        {"data:text/html;base64,PHNjcmlwdD4=", false},
        {"vbscript:msgbox", false},
        {"smb://server/share", false},
        {"https://", false},
        {"https:example.org", false},
        {"https://exa mple.org", false},
        {"https://example.org/\n", false},
        {"mailto:nobody", false},
        {"file:relative/path", false},
        {"file://otherhost/etc/passwd", false},
        {"-oProxyCommand=evil", false},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(HSHyperlinkPanel::isSafeLink(c.text, &reason), c.safe) << c.text;
        EXPECT_EQ(reason.empty(), c.safe) << c.text;
    }
}

class HSHyperlinkPanelTest : public ::testing::Test {
protected:
    void TearDown() override { uitest::closeAllWindows(); }
};

TEST_F(HSHyperlinkPanelTest, ScriptedAnswersThroughTheButtons) {
    struct Case {
        std::optional<std::string> url;
        std::string typed; // empty: keep what the panel shows
        bool pressOK;
        int64_t expectedCode;
        std::string expectedLink;
    } cases[] = {
        {std::nullopt, "https://example.org/docs", true, 1, "https://example.org/docs"},
        {std::string("https://example.org/start"), "", true, 1, "https://example.org/start"},
        {std::string("https://example.org/start"), "", false, 0, "https://example.org/start"},
        {std::nullopt, "javascript:alert(1)", true, 0, "javascript:alert(1)"}, // OK refused, then cancelled
    };
    for (const auto& c : cases) {
        HSHyperlinkPanel panel;
        panel.labelTextField().setStringValue("Caller's label");
        std::string shownAddress, refusal;
        Application::shared().setModalResponder([&](Window& window) -> std::optional<int64_t> {
            shownAddress = panel.linkString();
            EXPECT_EQ(window.firstResponder(), &panel.labelTextField());
            if (!c.typed.empty())
                panel.setLinkString(c.typed);
            uitest::click(window, uitest::centerOf(c.pressOK ? panel.okButton() : panel.cancelButton()));
            refusal = panel.refusal();
            if (!refusal.empty())
                uitest::click(window, uitest::centerOf(panel.cancelButton()));
            return std::nullopt;
        });
        int64_t code = panel.showModalHyperlinkPanelWithURL(c.url);
        Application::shared().setModalResponder(nullptr);
        EXPECT_EQ(shownAddress, c.url.value_or("")) << c.typed;
        EXPECT_EQ(code, c.expectedCode) << c.typed;
        EXPECT_EQ(panel.linkString(), c.expectedLink);
        EXPECT_EQ(panel.label(), "Caller's label"); // the panel never fills it
        EXPECT_EQ(refusal.empty(), c.expectedCode == 1 || !c.pressOK) << c.typed;
        EXPECT_FALSE(panel.window()->isVisible());
    }
}

TEST_F(HSHyperlinkPanelTest, AnUnsafeAddressNeverComesBackConfirmed) {
    HSHyperlinkPanel panel;
    Application::shared().setModalResponder([&](Window&) -> std::optional<int64_t> {
        panel.setLinkString("data:text/html,<script>");
        return HSHyperlinkPanel::OKTag;
    });
    EXPECT_EQ(panel.showModalHyperlinkPanel(), HSHyperlinkPanel::CancelTag);
    EXPECT_EQ(panel.link(), std::nullopt);
    EXPECT_FALSE(panel.refusal().empty());
    Application::shared().setModalResponder(nullptr);
}

TEST(HSProgressPanel, LayoutClosesTheGapsOfUnusedControls) {
    Image image = Image::withSize({32, 32}, false, [](const Rect& r) {
        Color::rgb(0, 0, 1).setFill();
        BezierPath::fillRect(r);
    });
    struct Case {
        bool cancelHidden, hasImage;
        Rect bar, label;
    } cases[] = {
        {false, true, {80, 50, 220, 20}, {80, 20, 320, 20}},  // the layout as made
        {true, true, {80, 50, 320, 20}, {80, 20, 320, 20}},   // to the cancel button's right edge
        {false, false, {20, 50, 280, 20}, {20, 20, 380, 20}}, // from the image's left edge
        {true, false, {20, 50, 380, 20}, {20, 20, 380, 20}},  // both
    };
    for (const auto& c : cases) {
        HSProgressPanel panel;
        panel.cancelButton().setHidden(c.cancelHidden);
        if (c.hasImage)
            panel.imageView().setImage(image);
        panel.labelTextField().setStringValue("Exporting...");
        panel.prepare();
        EXPECT_EQ(panel.progressIndicator().frame(), c.bar) << c.cancelHidden << c.hasImage;
        EXPECT_EQ(panel.labelTextField().frame(), c.label) << c.cancelHidden << c.hasImage;
    }
}

TEST(HSProgressPanel, DrawsItsControls) {
    HSProgressPanel panel;
    panel.cancelButton().setHidden(true);
    panel.labelTextField().setStringValue("Writing pages");
    panel.progressIndicator().setIndeterminate(false);
    panel.progressIndicator().setDoubleValue(50);
    panel.prepare();
    panel.window()->display();
    EXPECT_LT(uitest::differenceFromReference(*panel.window()->backingBitmap(), "ui/progresspanel.png"), 0.01);
    uitest::closeAllWindows();
}

} // namespace
