/*
 * Turns a button into an anchor around one image whose source is swapped by mouse events.
 * getHTMLAsString has createPrestretchedButton make the pictures of the three states, which draws
 * each through prestretchedButtonImage and hands it to the exporter. The label is part of the
 * pictures, so the markup carries it as alternative text when it had to be shortened. The style
 * name set beforehand decides between a class and an inline style, and the rules kept are those of
 * the last rendering.
 */
#include "htmlexport/QXHTMLButton.h"

#include "htmlexport/HTMLRendering.h"
#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXHTMLHelper.h"

#include "platform/foundation/Format.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"

#include <cmath>
#include <filesystem>

// CSS reads the four margins as top, right, bottom, left, so the y gap lies above the button and
// the x gap to its right.
std::string QXHTMLButton::generateStyleBlocks(const std::string& name) const {
    return "\nIMG." + name + " {\n" + platform::format(" MARGIN: %dpx %dpx 0px 0px;\n", m_yGap, m_xGap) +
           " PADDING-RIGHT: 0px;\n PADDING-LEFT: 0px;\n PADDING-BOTTOM: 0px;\n PADDING-TOP: 0px;\n"
           " BORDER-TOP-STYLE: none;\n BORDER-RIGHT-STYLE: none;\n BORDER-LEFT-STYLE: none;\n"
           " BORDER-BOTTOM-STYLE: none;\n}\n";
}

std::optional<platform::Image> QXHTMLButton::prestretchedButtonImage(int buttonState, bool drawText) const {
    auto path = buttonState == 1 ? hoveredImagePath() : buttonState == 2 ? pressedImagePath() : defaultImagePath();
    if (!path || path->empty())
        return std::nullopt;
    auto source = platform::Image::withContentsOfFile(getAbsoluteFilePath(*path));
    const auto global = globalRect();
    // Fractions are cut off to get whole pixels, so a width of 120.7 gives a picture 120 wide; a
    // size below one pixel gives no picture.
    const double W = std::trunc(global.size.width), H = std::trunc(global.size.height);
    if (!source || !source->isValid() || W <= 0 || H <= 0)
        return std::nullopt;
    const double sw = source->size().width, sh = source->size().height;
    // A quarter of the source at each end keeps its width and the middle half is stretched between
    // them. A source 40 wide drawn at 120 has ends of 10 and a middle stretched from 20 to 100.
    // All three slices are scaled to the full height.
    const double corner = sw / 4;
    const platform::Color color = buttonState == 1   ? hoveredTextColor()
                                  : buttonState == 2 ? pressedTextColor()
                                                     : textColor();
    return platform::Image::withSize({W, H}, false, [&](const platform::Rect&) {
        using platform::CompositingOperation;
        source->drawInRect({0, 0, corner, H}, {0, 0, corner, sh}, CompositingOperation::Copy);
        source->drawInRect({corner, 0, W - 2 * corner, H}, {corner, 0, sw / 2, sh}, CompositingOperation::Copy);
        source->drawInRect({W - corner, 0, corner, H}, {sw - corner, 0, corner, sh}, CompositingOperation::Copy);
        if (!drawText)
            return;
        platform::TextRunAttributes attributes;
        attributes.font = font() ? *font() : platform::Font::systemFont(platform::Font::systemFontSize());
        attributes.foregroundColor = color;
        const platform::TextLayout layout(QXHTMLHelper::getTextEllipsesForText(text(), font(), static_cast<int>(W)),
                                          attributes);
        const auto size = layout.exactSizeWithWidth(0);
        // The measured size is rounded up with a spare pixel in width, then centred on whole
        // pixels. In a picture of 120 by 30, a text of 60.2 by 14 gets a box of 62 by 14 at x 29,
        // y 9.
        const double tw = std::ceil(size.width + 1), th = std::ceil(size.height);
        layout.drawInRect({std::floor((W - tw) / 2), std::ceil((H - th + 1) / 2), tw, th});
    });
}

// The running number keeps names apart when states or buttons share a source file: "blue.png"
// becomes "blue___7", then "blue___8". It advances once a picture has been made, so a failed state
// uses up no number.
std::string QXHTMLButton::createPrestretchedButton(QXHTMLExport& exporter, int buttonState, bool drawText) {
    static int counter = 0;
    auto image = prestretchedButtonImage(buttonState, drawText);
    if (!image)
        return {};
    auto path = buttonState == 1 ? hoveredImagePath() : buttonState == 2 ? pressedImagePath() : defaultImagePath();
    const std::string name =
        std::filesystem::path(path.value_or("button")).stem().string() + platform::format("___%d", ++counter);
    return exporter.addImage(*image, name, std::nullopt, 2).value_or("");
}

std::string QXHTMLButton::getHTMLAsString(QXHTMLExport& exporter) {
    std::string html = "\n<!-- Start Button -->\n";
    m_styleBlocks = generateStyleBlocks(m_styleIDToUse);
    // Each path is percent-encoded as an address first and then escaped for the attribute that
    // holds it. A state without a picture leaves an empty path.
    const std::string normal = escapedHTMLString(percentEncodedPath(createPrestretchedButton(exporter, 0, true)));
    const std::string hovered = escapedHTMLString(percentEncodedPath(createPrestretchedButton(exporter, 1, true)));
    const std::string pressed = escapedHTMLString(percentEncodedPath(createPrestretchedButton(exporter, 2, true)));
    const std::string target = linkTargetForId(exporter, linkId());
    const double w = frame().size.width;
    html += "<a href=\"" + target + "\" style=\" FLOAT: LEFT; \">";
    const std::string shown = QXHTMLHelper::getTextEllipsesForText(text(), font(), static_cast<int>(w));
    // Line endings are replaced before the comparison, so that a line break alone does not count
    // as shortening. The alternative text stays empty while the picture shows the whole label.
    const std::string alternative =
        shown == stringByReplacingLineEndingsBySpace(text()) ? std::string() : escapedHTMLString(text());
    // Without a style name there is no class to refer to, so the same margins and border settings
    // go inline.
    if (!m_styleIDToUse.empty())
        html += "<IMG CLASS=\"" + escapedHTMLString(m_styleIDToUse) + "\"";
    else
        html += platform::format("<IMG style=\"PADDING-RIGHT: 0px; PADDING-LEFT: 0px; PADDING-BOTTOM: 0px; MARGIN: "
                                 "%dpx %dpx 0px 0px; BORDER-TOP-STYLE: none; PADDING-TOP: 0px; BORDER-RIGHT-STYLE: "
                                 "none; BORDER-LEFT-STYLE: none; BORDER-BOTTOM-STYLE: none\"",
                                 m_yGap, m_xGap);
    html += platform::format(" alt=\"%s\" src=\"%s\" width=\"%.0f\" align=\"middle\"", alternative.c_str(),
                             normal.c_str(), w);
    // In the preview the click is left to the anchor's own address, with no script to change the
    // page's location.
    if (!exporter.isPreView())
        html += " onclick=\"javascript:window.location.href='" + target + "'\" ";
    html += " onmouseover=\"this.src='" + hovered + "'\" ";
    html += " onmouseout=\"this.src='" + normal + "'\" ";
    html += " onmousedown=\"this.src='" + pressed + "'\" ";
    // After a release the pointer is still over the button, so the hovered picture returns, not
    // the normal one.
    html += " onmouseup=\"this.src='" + hovered + "'\" ";
    return html + "></a>\n<!-- End Button -->\n";
}
