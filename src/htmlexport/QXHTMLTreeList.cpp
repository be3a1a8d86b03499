/*
 * Renders a tree of pages as HTML rows with a script that opens and closes their blocks.
 * getHTMLAsString resets the render state, rebuilds the styles, registers the pictures, writes the
 * toggle script, then the rows, then a closing script that reopens blocks. That order matters:
 * script and rows embed the picture paths, and the closing script reads the block ids that
 * rowsHTML collects. The style id ties the CSS class names in the style blocks to those in the
 * rows, so both must come from the same id.
 */
#include "htmlexport/QXHTMLTreeList.h"

#include "htmlexport/HTMLRendering.h"
#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXHTMLHelper.h"
#include "htmlexport/QXStringTree.h"
#include "htmlexport/TemplateAttributes.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <filesystem>

namespace {

// Declarations keep the order they are given in, so a later duplicate of a property would win in
// the browser.
std::string rule(const std::string& selector, const std::vector<std::pair<std::string, std::string>>& declarations) {
    std::string css = "\n" + selector + " {\n";
    for (const auto& [name, value] : declarations)
        css += name + ": " + value + ";\n";
    return css + "}\n";
}

// The absolute position is what lets the inline LEFT of each row picture place it within its line,
// which is positioned relative.
std::vector<std::pair<std::string, std::string>> flatBox() {
    return {{"MARGIN-BOTTOM", "0px"},       {"MARGIN-TOP", "0px"},         {"MARGIN-LEFT", "0px"},
            {"MARGIN-RIGHT", "0px"},        {"PADDING-TOP", "0px"},        {"PADDING-RIGHT", "0px"},
            {"PADDING-LEFT", "0px"},        {"PADDING-BOTTOM", "0px"},     {"BORDER-TOP-STYLE", "none"},
            {"BORDER-RIGHT-STYLE", "none"}, {"BORDER-LEFT-STYLE", "none"}, {"BORDER-BOTTOM-STYLE", "none"},
            {"POSITION", "absolute"}};
}

// A connector picture of 1 by 16 points (the horizontal one 10 wide) in the line colour, dashed 2 on, 2 off.
platform::Image connectorImage(const platform::Color& color, platform::Point from, platform::Point to) {
    // Equal x values mean a vertical connector; anything else gets the wider picture.
    const platform::Size size{from.x == to.x ? 1.0 : 10.0, 16};
    return platform::Image::withSize(size, true, [&](const platform::Rect&) {
        platform::BezierPath path;
        // A stroke is centred on its path, so the half point puts a line of width 1 exactly on one
        // column: x 0 becomes 0.5 and covers 0 to 1.
        path.moveTo({from.x + 0.5, from.y});
        // The extra 1 makes the end row inclusive for vertical lines: from 0 to 15 is drawn to 16,
        // the full height, so the lines of neighbouring rows meet.
        path.lineTo({to.x + 0.5, to.y + (from.x == to.x ? 1 : 0.5)});
        path.setLineWidth(1);
        path.setLineDash({2, 2}, 0);
        color.setStroke();
        path.stroke();
    });
}

} // namespace

std::string QXHTMLTreeList::generateStyleBlocks(const std::string& name) const {
    const std::string color = QXHTMLHelper::getHTMLRepresentationForColor(textColor());
    std::string css = rule("DIV.folderline_" + name, {{"MARGIN-BOTTOM", "0px"},
                                                      {"MARGIN-TOP", "0px"},
                                                      {"MARGIN-LEFT", "10px"},
                                                      {"MARGIN-RIGHT", "0px"},
                                                      {"PADDING-TOP", "0px"},
                                                      {"PADDING-RIGHT", "0px"},
                                                      {"PADDING-LEFT", "0px"},
                                                      {"PADDING-BOTTOM", "0px"},
                                                      {"BORDER-TOP-STYLE", "none"},
                                                      {"BORDER-RIGHT-STYLE", "none"},
                                                      {"BORDER-LEFT-STYLE", "none"},
                                                      {"BORDER-BOTTOM-STYLE", "none"},
                                                      {"HEIGHT", "16px"},
                                                      {"CLEAR", "none"},
                                                      {"DISPLAY", "BLOCK"},
                                                      {"POSITION", "relative"}});
    // Without a font the size is written as 0 and the family lookup gets an empty name.
    std::vector<std::pair<std::string, std::string>> text = {
        {"MARGIN-BOTTOM", "0px"},
        {"MARGIN-TOP", "0px"},
        {"MARGIN-LEFT", "0px"},
        {"MARGIN-RIGHT", "0px"},
        {"PADDING-TOP", "0px"},
        {"PADDING-RIGHT", "0px"},
        {"PADDING-LEFT", "1px"},
        {"PADDING-BOTTOM", "0px"},
        {"BORDER-TOP-STYLE", "none"},
        {"BORDER-RIGHT-STYLE", "none"},
        {"BORDER-LEFT-STYLE", "none"},
        {"BORDER-BOTTOM-STYLE", "none"},
        {"FONT-SIZE", platform::format("%fpx", font() ? font()->pointSize() : 0.0)},
        {"FONT-WEIGHT", platform::format("%d", templateFontWeight(font() ? font()->weight() : 0))},
        {"FONT-FAMILY", cssFontFamily(font() ? font()->familyName() : "")}};
    if (fontIsItalic(font()))
        text.emplace_back("FONT-STYLE", "italic");
    text.emplace_back("TEXT-DECORATION", fontUnderline() ? "underline" : "none");
    text.emplace_back("COLOR", color);
    text.emplace_back("POSITION", "absolute");
    // Only a fallback, since rowsHTML writes an inline LEFT for each link, which outranks the
    // class rule. TOP is not repeated inline and does take effect.
    text.emplace_back("LEFT", "40px");
    text.emplace_back("TOP", "2px");
    text.emplace_back("WHITE-SPACE", "nowrap");
    css += rule("A.foldertext_" + name, text);
    // VISITED, HOVER and ACTIVE have equal weight in CSS, so the later rule wins. In this order a
    // visited link still shows the hover colour, and a pressed one the pressed colour.
    css += rule("A.foldertext_" + name + ":VISITED", {{"COLOR", color}});
    css += rule("A.foldertext_" + name + ":HOVER",
                {{"COLOR", QXHTMLHelper::getHTMLRepresentationForColor(hoveredTextColor())}});
    css += rule("A.foldertext_" + name + ":ACTIVE",
                {{"COLOR", QXHTMLHelper::getHTMLRepresentationForColor(pressedTextColor())}});
    for (const char* kind : {"IMG.vline_", "IMG.hline_", "IMG.folder_"})
        css += rule(kind + name, flatBox());
    auto button = flatBox();
    // The row's inline LEFT replaces this value; at the outermost level both are -4px.
    button.emplace_back("LEFT", "-4px");
    button.emplace_back("TOP", "4px");
    css += rule("IMG.expandbutton_" + name, button);
    return css;
}

// Builds the text on first use only. getHTMLAsString overwrites the stored text, so after a render
// this returns the styles of that render.
std::string QXHTMLTreeList::getStyleBlocksAsString() {
    if (m_styleBlocks.empty())
        m_styleBlocks = generateStyleBlocks(m_styleIDToUse);
    return m_styleBlocks;
}

// Must run before the rows and the toggle script are written, as both copy the paths stored here.
// A picture that cannot be added leaves an empty path and does not stop the export.
void QXHTMLTreeList::createImages(QXHTMLExport& exporter) {
    // The line colour becomes part of the file name, so lists with different line colours do not
    // share connector pictures. A colour text of "#c0c0c0" gives "vline_c0c0c0"; substr(1) drops
    // the leading character and needs a text that is not empty.
    const std::string suffix =
        useLines() ? "_" + QXHTMLHelper::getHTMLRepresentationForColor(lineColor()).substr(1) : std::string();
    // Without lines the connectors stay clear.
    const platform::Color color = useLines() ? lineColor() : platform::Color::clearColor();
    // The path is percent-encoded as a URL first and then escaped for the src attribute; the other
    // order would encode the characters of the entities.
    auto add = [&](const std::string& name, platform::Point from, platform::Point to) {
        return escapedHTMLString(percentEncodedPath(
            exporter.addImage(connectorImage(color, from, to), name + suffix, std::nullopt, 2).value_or("")));
    };
    m_vlineImage = add("vline", {0, 0}, {0, 15});
    // The start picture fills only the lower half, as nothing lies above the first row; the end
    // picture fills only the upper half. Both meet the horizontal line at y 8.
    m_vlineStartImage = add("vlinestart", {0, 8}, {0, 15});
    m_vlineEndImage = add("vlineend", {0, 0}, {0, 7});
    m_hlineImage = add("hline", {0, 8}, {9, 8});
    // Cleared first so that an icon from an earlier render does not survive when the icon file is
    // now unset or unreadable.
    m_iconImage.clear();
    if (auto icon = iconFile(); icon && !icon->empty()) {
        const std::string path = getAbsoluteFilePath(*icon);
        if (auto image = platform::Image::withContentsOfFile(path))
            m_iconImage = escapedHTMLString(percentEncodedPath(
                exporter.addImage(*image, std::filesystem::path(path).stem().string(), std::nullopt, 2).value_or("")));
    }
    auto resource = [&](const char* name) {
        const std::string path = platform::Bundle::main().pathForResource(name, "png", "Html/img");
        return path.empty()
                   ? std::string()
                   : escapedHTMLString(percentEncodedPath(exporter.addResourceToResourceFolder(2, path).value_or("")));
    };
    m_expandButtonImage = resource("expandbutton");
    m_collapseButtonImage = resource("collapsebutton");
}

// Writes a line for each entry and, after an entry with children, a hidden block holding their
// rows. On the way it records the ids of the blocks and the path to the current page. It appends
// to those lists and only ever sets m_currentPageReached, so the caller must reset them first.
std::string QXHTMLTreeList::rowsHTML(const QXStringTree& entries, QXHTMLExport& exporter) {
    // Depth first with a stack of its own: a site can be deeper than the call stack.
    struct Level {
        // Borrowed from the tree, which must stay unchanged while the rows are written.
        const QXStringTree* entries;
        // Index of the child to write next; it lets a level resume where it stopped once a nested
        // block is finished.
        size_t next;
        // Vertical line pictures of the outer levels that still have entries below; repeated in
        // every row of this level.
        std::string prefix;
        // Counts indent steps, not depth: it grows by 2 per nesting.
        int level;
        // The entry that opened the level was pushed on the path to the current page.
        bool pushed;
    };
    std::string html;
    const std::string& name = m_styleIDToUse;
    std::vector<Level> stack{{&entries, 0, {}, 0, false}};
    while (!stack.empty()) {
        // This reference dies with any push or pop on the stack, so what is needed afterwards is
        // copied out first.
        Level& top = stack.back();
        const size_t count = top.entries->childCount();
        if (top.next == count) {
            const bool pushed = top.pushed;
            // The outermost rows have no surrounding block, so only nested levels close a DIV.
            const bool nested = stack.size() > 1;
            stack.pop_back();
            if (nested)
                html += "</DIV>\n";
            // A subtree that ends without meeting the current page was not on its path, so its id,
            // by then the last one, comes off. Once the page is found nothing is removed. With A
            // holding D and the current page C, and D holding E, the list goes A, then A D, then
            // back to A, and stays there.
            if (pushed && !m_currentPageReached)
                m_blockIdentifiersOnPathToCurrentPage.pop_back();
            continue;
        }
        // Advanced before descending, so that the level continues with the next sibling.
        const size_t i = top.next++;
        const int level = top.level;
        // Level 2 gives x 38, which puts the button at 34, the horizontal line at 40, the icon at
        // 48 and the text at 74.
        const int x = level * 19;
        const QXStringTree& entry = *top.entries->childAtIndex(i);
        const std::string id = entry.linkId().value_or("");
        const std::string escapedId = escapedHTMLString(id);
        // Only the first entry with the page's id counts. It is marked before the path is extended
        // below, so the current page never joins its own path list and is remembered separately.
        if (!m_currentPageReached && id == m_objectIdOfThisPage) {
            m_currentPageReached = true;
            m_blockIdentifierOfCurrentPage = id;
        }
        const std::string target = linkTargetForId(exporter, id);
        html += "<DIV CLASS=\"folderline_" + name + "\">" + top.prefix;
        std::string connector;
        // With siblings, the first row starts the line at the top level but continues it when
        // nested, since the parent is above; the last row ends it. A lone nested entry gets the
        // end piece, and a lone top entry gets no vertical line.
        if (count > 1)
            connector = i == 0           ? (level == 0 ? m_vlineStartImage : m_vlineImage)
                        : i == count - 1 ? m_vlineEndImage
                                         : m_vlineImage;
        else if (level > 0)
            connector = m_vlineEndImage;
        if (count > 1 || level > 0)
            html += platform::format("<IMG CLASS=\"vline_%s\" alt=\"\" src=\"%s\" style=\"LEFT:%dpx\" >", name.c_str(),
                                     connector.c_str(), x);
        html += platform::format("<IMG CLASS=\"hline_%s\" alt=\"\" src=\"%s\" style=\"LEFT:%dpx\" >", name.c_str(),
                                 m_hlineImage.c_str(), x + 2);
        html += platform::format("<IMG CLASS=\"folder_%s\" alt=\"\" src=\"%s\" style=\"LEFT:%dpx\" >", name.c_str(),
                                 m_iconImage.c_str(), x + 10);
        const bool hasChildren = entry.childCount() > 0;
        if (hasChildren) {
            html += platform::format("<IMG id=\"button%s\" CLASS=\"expandbutton_%s\" alt=\"\" src=\"%s\" "
                                     "style=\"LEFT:%dpx\" onClick=\" ExpandCollapseBlock('button%s', 'block%s') \">",
                                     escapedId.c_str(), name.c_str(), m_expandButtonImage.c_str(), x - 4,
                                     escapedId.c_str(), escapedId.c_str());
            // The raw id is kept, because the closing script needs it escaped for JavaScript
            // rather than for HTML.
            m_blockIdentifiers.push_back(id);
        }
        std::string text = escapedHTMLString(entry.string());
        // Done after escaping, which would otherwise turn the new ampersands into text. The search
        // resumes 6 characters on, just past the inserted entity.
        for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 6))
            text.replace(at, 1, "&nbsp;");
        html += "<A href=\"" + target +
                platform::format("\" CLASS=\"foldertext_%s\" style=\"LEFT:%dpx\" >", name.c_str(), x + 36) + text +
                "</A></DIV>\n";
        if (!hasChildren)
            continue;
        // Ids are added only while the page is still being looked for; blocks after it, and the
        // page's own block, are not on the path.
        const bool pushed = !m_currentPageReached;
        if (pushed)
            m_blockIdentifiersOnPathToCurrentPage.push_back(id);
        std::string childPrefix = top.prefix;
        // If siblings follow, their line must run past all rows of this block. Below the last
        // sibling the column stays empty.
        if (i != count - 1)
            childPrefix += platform::format("<IMG CLASS=\"vline_%s\" alt=\"\" src=\"%s\" style=\"LEFT:%dpx\" >",
                                            name.c_str(), m_vlineImage.c_str(), x);
        // Each block starts hidden, so the first ExpandCollapseBlock call on it opens it.
        html += "<DIV id=\"block" + escapedId + "\" style=\"DISPLAY: none;\">";
        // Must be the last use of top in this pass, as growing the stack may move its elements.
        stack.push_back({&entry, 0, std::move(childPrefix), level + 2, pushed});
    }
    return html;
}

// Can be called again for another page, since the state collected by the previous render is reset
// before any row is written.
std::string QXHTMLTreeList::getHTMLAsString(QXHTMLExport& exporter) {
    m_projectCookieName = exporter.getCookieName();
    if (m_projectCookieName.empty())
        throw platform::InternalInconsistencyException("");
    // Without a current main page the id is empty.
    m_objectIdOfThisPage = exporter.getCurrentMainPage() ? exporter.getCurrentMainPage()->pageId() : std::string();
    m_blockIdentifiers.clear();
    m_blockIdentifiersOnPathToCurrentPage.clear();
    m_blockIdentifierOfCurrentPage.clear();
    m_currentPageReached = false;
    m_styleBlocks = generateStyleBlocks(m_styleIDToUse);
    createImages(exporter);

    const std::string cookie = javaScriptStringLiteral(m_projectCookieName);
    std::string html = "<script type=\"text/javascript\" language=\"JavaScript\"><!--\n";
    // The cookie holds one run of entries, each a button id, an underscore and a digit, 1 for open
    // and 0 for closed: "button12_1button15_0". The toggle function reads it afresh on every
    // click, so it sees what earlier calls stored, and renews it for 56 days.
    html += "function Get_Cookie(name) {\n"
            "  var start = document.cookie.indexOf(name+\"=\");\n"
            "  var len = start+name.length+1;\n"
            "  if ((!start) && (name != document.cookie.substring(0,name.length))) return null;\n"
            "  if (start == -1) return null;\n"
            "  var end = document.cookie.indexOf(\";\",len);\n"
            "  if (end == -1) end = document.cookie.length;\n"
            "  return unescape(document.cookie.substring(len,end));\n"
            "}\n"
            "function Set_Cookie(name,value,expires,path,domain,secure) {\n"
            "  document.cookie = name + \"=\" +escape(value) + \n"
            "  ( (expires) ? \";expires=\" + expires.toGMTString() : \"\") + \n"
            "  ( (path) ? \";path=\" + path : \"\") + \n"
            "  ( (domain) ? \";domain=\" + domain : \"\") + \n"
            "  ( (secure) ? \";secure\" : \"\");\n"
            "}\n"
            "function ExpandCollapseBlock(buttonId, blockId) {\n"
            "  var today = new Date();\n"
            "  var expires = new Date(today.getTime() + (56 * 86400000));\n";
    html += "  var treecookie = Get_Cookie(\"" + cookie + "\");\n";
    // Writes the body of one branch: swap the picture, show or hide the block, then overwrite the
    // digit of an existing entry, append a new entry, or start the cookie. The text ends inside
    // its last else, so the caller has to add the closing brace.
    auto toggle = [&](const std::string& picture, const char* display, char state) {
        std::string text = "    document.all(buttonId).src='" + picture + "';\n";
        text += std::string("    document.all(blockId).style.display='") + display + "'\n;";
        text += "    if (treecookie) {\n"
                "      var pos = treecookie.indexOf(buttonId + '_');\n"
                "      if (pos != -1 ) {\n"
                "        pos += buttonId.length + 1;\n";
        text += std::string("        treecookie = treecookie.substring(0, pos) + '") + state +
                "' + treecookie.substring(pos+1,treecookie.length);\n";
        text += "        Set_Cookie(\"" + cookie + "\", treecookie, expires);\n";
        text += "      }\n      else  {\n";
        text += std::string("        treecookie += buttonId + \"_") + state + "\";\n";
        text += "        Set_Cookie(\"" + cookie + "\", treecookie, expires);\n";
        text += "      }\n    }\n    else {\n";
        text += std::string("      var newEntry = buttonId + \"_") + state + "\";\n";
        text += "      Set_Cookie(\"" + cookie + "\", newEntry, expires);\n";
        return text;
    };
    html += "  if (document.all(blockId).style.display == 'none') {\n";
    html += toggle(m_collapseButtonImage, "block", '1');
    // Closes the else left open by the toggle text, then the branch itself.
    html += "    }\n  }\n  else  {\n";
    html += toggle(m_expandButtonImage, "none", '0');
    html += "    }\n;  }\n;}\n;//--></script>\n";

    if (treeStrings())
        html += rowsHTML(*treeStrings(), exporter);
    html += "<BR>";

    html += "<script type=\"text/javascript\" language=\"JavaScript\"><!--\n";
    html += "var treecookie = Get_Cookie(\"" + cookie + "\");\n";
    // Entries without children have no block and are not listed, so a current page that is a leaf
    // causes no call here.
    for (const auto& id : m_blockIdentifiers) {
        const std::string scriptId = javaScriptStringLiteral(id);
        const bool onPath =
            std::find(m_blockIdentifiersOnPathToCurrentPage.begin(), m_blockIdentifiersOnPathToCurrentPage.end(), id) !=
            m_blockIdentifiersOnPathToCurrentPage.end();
        // Blocks leading to the page, and the page's own, open whatever the cookie says. The
        // cookie test is skipped because a second call would close the block again.
        if (onPath || id == m_blockIdentifierOfCurrentPage) {
            html += "  ExpandCollapseBlock(\"button" + scriptId + "\",\"block" + scriptId + "\");\n";
            continue;
        }
        html += "if (treecookie) {\n";
        html += "  var pos = treecookie.indexOf(\"button" + scriptId + "_\");\n";
        html += "  if (pos != -1) {\n";
        // Moves from the start of the entry to its digit: for id "42" that is 6 + 2 + 1 = 9.
        // JavaScript counts UTF-16 units, so the byte length would miss the digit for ids outside
        // ASCII.
        html += platform::format("    pos += %lu;\n", static_cast<unsigned long>(std::string("button").size() +
                                                                                 platform::utf16Length(id) + 1));
        // A stored 0 or no entry leaves the block hidden, as it was written.
        html += "    if (treecookie.charAt(pos) == '1') {\n";
        html += "      ExpandCollapseBlock(\"button" + scriptId + "\",\"block" + scriptId + "\");\n";
        html += "    };\n  };\n};\n";
    }
    return html + "//--></script>\n";
}
