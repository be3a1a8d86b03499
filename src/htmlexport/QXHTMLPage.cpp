/*
 * Builds a complete HTML page from a top bar, a left bar and a content area, each of which may be
 * absent. The layout is two tables, one for the top bar and one with the left bar and the content
 * side by side. Each part returns its markup and then its style rules, which are collected and put
 * into the head at the very end. A site map page shows a frame with the map in place of the
 * content area's own markup.
 */
#include "htmlexport/QXHTMLPage.h"

#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXHTMLBar.h"
#include "htmlexport/QXHTMLContentArea.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXHTMLHelper.h"

#include "platform/foundation/Format.h"

namespace {

// Holds the place of the rules in the head, which is written before the parts that supply them
// have been rendered.
constexpr const char* StyleBlocksPlaceholder = "<--STYLE_BLOCKS-->";

// The search resumes behind the inserted value, so a value that contains the placeholder cannot
// cause an endless loop.
void replaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

} // namespace

// Empties the two bars only; the content area keeps its children. A missing bar, or one of another
// type, fails the cast and is skipped.
void QXHTMLPage::removeAllChildren() {
    for (const auto& bar : {topBar(), leftBar()})
        if (auto* htmlBar = dynamic_cast<QXHTMLBar*>(bar.get()))
            htmlBar->removeAllChildren();
}

std::string QXHTMLPage::getHTMLAsString(QXHTMLExport& exporter) {
    auto top = std::dynamic_pointer_cast<QXHTMLBar>(topBar());
    auto left = std::dynamic_pointer_cast<QXHTMLBar>(leftBar());
    auto content = std::dynamic_pointer_cast<QXHTMLContentArea>(contentArea());
    const int W = width();
    std::string styles;

    // Gives the page a 4:3 shape: a page width of 1000 gives 750, and a top bar of height 100
    // leaves 650 for the left bar.
    int height = static_cast<int>(static_cast<float>(exporter.pageWidth()) / 1.33333f);
    if (top) {
        top->setLeftBar(false);
        height -= top->height();
    }
    if (left) {
        left->setLeftBar(true);
        // Only ever raises the minimum, so a left bar that already asks for more keeps its value.
        // This has to happen before the bar is rendered below.
        if (left->minHeight() < height)
            left->setMinHeight(height);
    }

    std::string html = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<HTML>\n <HEAD>\n";
    html += "<TITLE>" + escapedHTMLString(m_pageTitle) + "</TITLE>\n";
    html += "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n";
    html +=
        "<META name=\"description\" content=\"" + escapedHTMLString(siteDescriptionMetaData().value_or("")) + "\">\n";
    html += "<META name=\"keywords\" content=\"" + escapedHTMLString(siteKeywordsMetaData().value_or("")) + " " +
            escapedHTMLString(m_pageSpecificKeywords) + "\">\n";
    html += std::string("<style type=\"text/css\">") + StyleBlocksPlaceholder + "</style> </HEAD>\n";
    html += " <script src=\"obj_embed_functions.js\"></script>\n";
    html += platform::format(
        " <BODY style=\"margin: 0px; width:%dpx; height:100%%; padding:0px; FONT-FAMILY: Arial; \">\n", W);
    if (top) {
        html += platform::format("<table cellpadding=0 cellspacing=0 style=\"width:%dpx;\">", W) + "<tr><td>" +
                top->getHTMLAsString(exporter) + "</td></tr></table>";
        // Rules are asked for after the markup, since an element such as QXHTMLLevelList fills its
        // rules while it renders.
        styles += top->getStyleBlocksAsString();
    }
    html += platform::format("<table cellpadding=0 cellspacing=0 style=\"width:%dpx;\">", W);
    html += "<tr style=\"height: '100%'\">";
    int leftWidth = 0;
    if (left) {
        html += platform::format("<td width=\"%d\" valign=\"top\" style=\"BACKGROUND-COLOR: %s;\">", left->width(),
                                 QXHTMLHelper::getHTMLRepresentationForColor(left->backgroundColor()).c_str()) +
                left->getHTMLAsString(exporter) + "</td>";
        styles += left->getStyleBlocksAsString();
        leftWidth = left->width();
    }
    // The cell takes the width that the left bar leaves, or the full width without one: 800 - 200
    // = 600. Its placeholders are filled before the content is appended, so the content's markup
    // is not searched for them.
    html += platform::format("<td width=\"%d\" height=\"100%%\" valign=\"top\" style=\"BACKGROUND-COLOR: "
                             "<--BKG_COLOR-->; background-image:url('<--BKG_IMAGE-->'); background-position: "
                             "<--POSITION-->; BACKGROUND-REPEAT: <--TILE-->;\">",
                             W - leftWidth);
    replaceAll(html, "<--BKG_COLOR-->",
               QXHTMLHelper::getHTMLRepresentationForColor(content ? content->backgroundColor()
                                                                   : platform::Color::whiteColor()));
    if (m_isSiteMap) {
        std::string picture;
        // The picture is copied to the site's resources only when it is switched on and named; if
        // that yields no path, `picture` stays empty.
        if (content && content->useBackgroundImage() && !content->backgroundImage().empty())
            picture = escapedHTMLString(percentEncodedPath(
                exporter.addResourceToResourceFolder(2, content->getAbsoluteFilePath(content->backgroundImage()))
                    .value_or("")));
        // Without a picture the whole declaration goes, as an empty url() would refer to the page
        // itself. The pattern has to match the cell's text above exactly.
        replaceAll(html, "background-image:url('<--BKG_IMAGE-->'); ",
                   picture.empty() ? std::string() : "background-image:url('" + picture + "'); ");
        replaceAll(html, "<--POSITION-->", "left top");
        replaceAll(html, "<--TILE-->", content && content->backgroundImagePlacement() == 1 ? "repeat" : "no-repeat");
        html += platform::format("<IFRAME frameborder=\"0\" style=\"border-width:0px; margin:0px; \"  WIDTH=\"%d\" "
                                 "HEIGHT=\"%d\" SRC=\"%s\" scrolling=\"no\"></IFRAME>\n",
                                 m_siteMapImageWidth, m_siteMapImageHeight, "_sitemap.htm");
    } else {
        // The content area draws its own background: the cell asks for no picture.
        replaceAll(html,
                   " background-image:url('<--BKG_IMAGE-->'); background-position: <--POSITION-->; "
                   "BACKGROUND-REPEAT: <--TILE-->;",
                   "");
        if (content) {
            html += content->getHTMLAsString(exporter);
            styles += content->getStyleBlocksAsString();
        }
    }
    html += "</td></tr></table></BODY>\n</HTML>\n";
    // Comes last, when all parts have added their rules. They land between the head's style tags,
    // which balances link rules that close and reopen the element.
    replaceAll(html, StyleBlocksPlaceholder, styles);
    return html;
}
