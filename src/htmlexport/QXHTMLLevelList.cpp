/*
 * Renders its links in child order under generated class names and gathers one set of rules for
 * each level in use. The style blocks are filled during rendering, so getHTMLAsString has to run
 * before getStyleBlocksAsString.
 */
#include "htmlexport/QXHTMLLevelList.h"

#include "htmlexport/QXHTMLLink.h"

#include "platform/foundation/Format.h"

#include <array>

std::string QXHTMLLevelList::getHTMLAsString(QXHTMLExport& exporter) {
    static int counter = 0;
    if (childCount() == 0)
        return {};
    m_styleBlocks.clear();
    if (!dynamic_cast<QXHTMLLink*>(childItems().front().get()))
        return {};
    std::string html = "\n<!-- Start of LevelList -->\n";
    const int number = ++counter;
    std::array<bool, 3> ruled{};
    const auto& levels = childItemLevels();
    for (size_t i = 0; i < childCount(); ++i) {
        auto* link = dynamic_cast<QXHTMLLink*>(childItems()[i].get());
        if (!link)
            continue;
        // A missing level counts as 0 and deep ones share the third class: level 5 in list 7 gives
        // "level_3_liststyle_7".
        const int level = std::clamp(i < levels.size() ? levels[i] : 0, 0, 2);
        // Margin and class are set before rendering, because rendering caches the link's rules.
        link->setLeftMargin(static_cast<int>(link->frame().origin.x));
        link->usePredefinedStyle(platform::format("level_%d_liststyle_%d", level + 1, number));
        html += link->getHTMLAsString(exporter) + "\n";
        // The first link of a level supplies the rules, its margin and colours included, for the
        // whole level.
        if (!ruled[level]) {
            ruled[level] = true;
            m_styleBlocks += link->getStyleBlocksAsString();
        }
    }
    return html + "<!-- End of LevelList -->\n";
}
