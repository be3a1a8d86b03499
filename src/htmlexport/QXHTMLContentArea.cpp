#include "htmlexport/QXHTMLContentArea.h"

#include "htmlexport/HTMLRendering.h"
#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXLinkDef.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXPictureNode.h"

#include "platform/foundation/Format.h"

namespace {

// An "HTMLExportOption_Include..." switch; what is not set is included.
bool includes(const platform::PropertyValue::Dictionary& options, const std::string& name) {
    auto found = options.find("HTMLExportOption_Include" + name);
    return found == options.end() || found->second.integerValue() != 0;
}

// Lines of plain text as HTML.
std::string paragraphHTML(const std::string& text) {
    std::string html;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\x0b')
            html += "<br>";
        else
            html += escapedHTMLString(std::string_view(&c, 1));
    }
    return html;
}

} // namespace

void QXHTMLContentArea::setSiteMap(bool flag, int imageWidth, int imageHeight) {
    m_siteMap = flag;
    m_siteMapWidth = imageWidth;
    m_siteMapHeight = imageHeight;
}

std::string QXHTMLContentArea::HTMLString(QXHTMLExport& exporter) {
    auto box = frame();
    box.origin.x += m_leftInset;
    box.size.width = std::max(0.0, box.size.width - m_leftInset);
    std::string style = cssBox(box) + " background-color:" + cssColor(backgroundColor()) + "; overflow:auto;";
    if (useBackgroundImage())
        if (auto image = templateImageInSite(exporter, *this, backgroundImage()))
            style += " background-image:url(" + percentEncodedPath(*image) + ");" +
                     (backgroundImagePlacement() == 1 ? " background-repeat:repeat;" : " background-repeat:no-repeat;");
    std::string html = "<div style=\"" + escapedHTMLString(style) + "\">\n";
    html += platform::format("<div style=\"padding:%dpx 20px 20px 20px;\">\n", getContentTopMargin());

    auto link = linkDefinitionObject();
    const std::string linkStyle = link ? "color:" + cssColor(link->textColor()) + "; " +
                                             cssFont(link->font(), link->fontUnderline())
                                       : std::string();
    if (showWhereAmILocator() && !getWhereAmILocatorLinks().empty()) {
        html += platform::format("<p style=\"margin:%dpx 0px 0px %dpx;\">", whereAmILocatorOffsetY(),
                                 whereAmILocatorOffsetX());
        bool first = true;
        for (const auto& trail : getWhereAmILocatorLinks()) {
            if (!first)
                html += escapedHTMLString(whereAmILocatorSeperatorText());
            first = false;
            html += linkHTML(exporter, trail.linkId(), trail.linkText(), linkStyle);
        }
        html += "</p>\n";
    }
    if (m_siteMap) {
        html += platform::format("<iframe src=\"_sitemap.htm\" width=\"%d\" height=\"%d\" frameborder=\"0\" "
                                 "title=\"\"></iframe>\n",
                                 m_siteMapWidth, m_siteMapHeight);
        return html + "</div>\n</div>\n";
    }
    if (!m_branch)
        return html + "</div>\n</div>\n";

    const auto& options = exporter.exportOptions();
    html += "<h1>" + escapedHTMLString(m_branch->title()) + "</h1>\n";
    if (includes(options, "BranchPictures") && m_branch->picture())
        if (auto image = m_branch->picture()->image()) {
            auto path = exporter.addImage(*image, "picture", "picture:" + m_branch->uniqueId(), 2);
            if (path && !path->empty())
                html += "<p><img src=\"" + escapedHTMLString(percentEncodedPath(*path)) + "\" alt=\"\"></p>\n";
        }
    if (includes(options, "TextNotes"))
        for (const auto& note : m_branch->textnotes())
            html += "<div class=\"note\">" + paragraphHTML(note->text().string()) + "</div>\n";
    if (includes(options, "Comments"))
        if (auto comment = m_branch->commentText(); comment && !comment->empty())
            html += "<p><i>" + paragraphHTML(*comment) + "</i></p>\n";
    bool list = false;
    for (const auto& sub : m_branch->branches()) {
        if (!sub->includeInExport())
            continue;
        if (!list)
            html += "<ul>\n";
        list = true;
        html += "<li>" + linkHTML(exporter, sub->uniqueId(), sub->title(), linkStyle) + "</li>\n";
    }
    if (list)
        html += "</ul>\n";
    return html + "</div>\n</div>\n";
}
