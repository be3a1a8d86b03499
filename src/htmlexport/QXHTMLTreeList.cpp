#include "htmlexport/QXHTMLTreeList.h"

#include "htmlexport/HTMLRendering.h"
#include "htmlexport/QXStringTree.h"

#include <vector>

std::string QXHTMLTreeList::HTMLString(QXHTMLExport& exporter) {
    const std::string style = "color:" + cssColor(textColor()) + "; " + cssFont(font(), fontUnderline());
    std::string html = "<div style=\"" + cssBox(frame()) + " overflow:auto;\">\n";
    if (!treeStrings() || treeStrings()->childCount() == 0)
        return html + "</div>\n";
    // Nested lists without recursion: a site can be deeper than the stack.
    struct Open {
        const QXStringTree* tree;
        size_t next;
    };
    std::vector<Open> stack{{treeStrings().get(), 0}};
    html += "<ul style=\"margin:0px; padding-left:12px;\">\n";
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.next == top.tree->childCount()) {
            stack.pop_back();
            html += stack.empty() ? "</ul>\n" : "</ul></li>\n";
            continue;
        }
        const auto& child = *top.tree->childAtIndex(top.next++);
        html += "<li>" + linkHTML(exporter, child.linkId().value_or(""), child.string(), style);
        if (child.childCount() == 0) {
            html += "</li>\n";
            continue;
        }
        html += "\n<ul style=\"margin:0px; padding-left:12px;\">\n";
        stack.push_back({&child, 0});
    }
    return html + "</div>\n";
}
