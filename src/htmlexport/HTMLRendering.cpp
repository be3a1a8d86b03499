#include "htmlexport/HTMLRendering.h"

#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXButtonDef.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXLinkDef.h"

#include "utilities/QXCustomXMLAttributes.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"

std::string cssColor(const platform::Color& color) { return "#" + NSHexRGBFromColor(color); }

std::string cssFont(const std::optional<platform::Font>& font, bool underline) {
    std::string css;
    if (font) {
        std::string family;
        for (char c : font->familyName())
            if (c != '\'' && c != '"' && c != ';' && c != '\\' && c != '<' && c != '>' && c != '&')
                family += c;
        css += platform::format("font-family:'%s', sans-serif; font-size:%gpx;", family.c_str(), font->pointSize());
        if (font->weight() >= 9)
            css += " font-weight:bold;";
        if (font->traits() & platform::ItalicFontMask)
            css += " font-style:italic;";
    }
    css += underline ? " text-decoration:underline;" : " text-decoration:none;";
    return css;
}

std::string cssBox(const platform::Rect& rect) {
    return platform::format("position:absolute; left:%dpx; top:%dpx; width:%dpx; height:%dpx;", int(rect.origin.x),
                            int(rect.origin.y), int(rect.size.width), int(rect.size.height));
}

std::string linkHTML(QXHTMLExport& exporter, const std::string& linkId, const std::string& text,
                     const std::string& style) {
    auto file = exporter.fileNameForKey(linkId);
    if (!file)
        return "<span style=\"" + style + "\">" + escapedHTMLString(text) + "</span>";
    return "<a href=\"" + escapedHTMLString(percentEncodedPath(*file)) + "\" style=\"" + style + "\">" +
           escapedHTMLString(text) + "</a>";
}

std::optional<std::string> templateImageInSite(QXHTMLExport& exporter, const QXPageItemDef& item,
                                               const std::optional<std::string>& path) {
    if (!path || path->empty())
        return std::nullopt;
    const std::string absolute = item.getAbsoluteFilePath(*path);
    bool isDirectory = false;
    if (!platform::FileManager::defaultManager().fileExists(absolute, &isDirectory) || isDirectory)
        return std::nullopt;
    return exporter.addResourceToResourceFolder(3, absolute);
}

std::string textItemHTML(QXHTMLExport& exporter, const QXTextDef& item) {
    if (!item.isVisible())
        return {};
    static constexpr const char* alignments[] = {"left", "center", "right"};
    const int alignment = item.textAlignment();
    std::string style = cssBox(item.frame()) + " color:" + cssColor(item.textColor()) + "; " +
                        cssFont(item.font(), item.fontUnderline()) +
                        platform::format(" padding:0px %dpx; text-align:%s; overflow:hidden; white-space:nowrap;",
                                         item.horizontalTextMargin(),
                                         alignments[alignment >= 0 && alignment <= 2 ? alignment : 0]);
    auto* button = dynamic_cast<const QXButtonDef*>(&item);
    if (button) {
        if (auto image = templateImageInSite(exporter, item, button->defaultImagePath())) {
            auto file = exporter.fileNameForKey(item.linkId());
            std::string img = "<img src=\"" + escapedHTMLString(percentEncodedPath(*image)) + "\" alt=\"" +
                              escapedHTMLString(item.text()) + "\" border=\"0\">";
            return "<div style=\"" + style + "\">" +
                   (file ? "<a href=\"" + escapedHTMLString(percentEncodedPath(*file)) + "\">" + img + "</a>" : img) +
                   "</div>\n";
        }
    }
    if (dynamic_cast<const QXLinkDef*>(&item))
        return "<div style=\"" + cssBox(item.frame()) + "\">" +
               linkHTML(exporter, item.linkId(), item.text(), style.substr(style.find("color:"))) + "</div>\n";
    return "<div style=\"" + style + "\">" + escapedHTMLString(item.text()) + "</div>\n";
}
