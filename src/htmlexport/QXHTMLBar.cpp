/*
 * Writes a page bar as nested DIV boxes: an outer box with the bar's size and background, a second
 * box around the list, and an inner one that indents it. getHTMLAsString first works out which
 * child is the title and which the list, since that decides the box sizes, the style names and the
 * renderer used. The rules of the rendered list are gathered in m_styleBlocks, so
 * getStyleBlocksAsString has them once the markup has been made. Sizes come from the children's
 * frames, which autoPositionChildItems is to settle beforehand.
 */
#include "htmlexport/QXHTMLBar.h"

#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXHTMLHelper.h"
#include "htmlexport/QXHTMLLevelList.h"
#include "htmlexport/QXHTMLPageItemGroup.h"
#include "htmlexport/QXHTMLText.h"
#include "htmlexport/QXHTMLTreeList.h"

#include "platform/foundation/Format.h"

#include <algorithm>

namespace {

enum class ListKind { None, ItemGroup, TreeList, LevelList };

template <class T> bool isKind(const std::shared_ptr<QXPageItemDef>& item) {
    return dynamic_cast<T*>(item.get()) != nullptr;
}

} // namespace

// The inherited placement has to run first, because smallestHeight reads the frames it sets. The
// bar takes the largest of three heights and so can grow here but not shrink: a frame of 40 with
// its lowest item ending at 55 and a minimum of 50 becomes 55.
void QXHTMLBar::autoPositionChildItems() {
    QXBarDef::autoPositionChildItems();
    auto frame = this->frame();
    frame.size.height = std::max({frame.size.height, smallestHeight(), double(m_minHeight)});
    setFrame(frame);
}

// Takes the lowest bottom edge, not the sum of heights: items at y 10 with height 20 and at y 25
// with height 30 need 55. Hidden items take no room, and without visible items the result is 0.
double QXHTMLBar::smallestHeight() const {
    double height = 0;
    for (const auto& item : childItems())
        if (item->isVisible())
            height = std::max(height, item->frame().maxY());
    return height;
}

void QXHTMLBar::removeAllChildren() {
    for (const auto& item : childItems())
        if (auto* group = dynamic_cast<QXHTMLPageItemGroup*>(item.get()))
            group->removeAllChildren();
}

std::string QXHTMLBar::getHTMLAsString(QXHTMLExport& exporter) {
    static int treeCounter = 0;
    static int levelCounter = 0;
    // Each page's classes have new numbers: the rules of earlier pages would only grow every later page.
    m_styleBlocks.clear();
    const std::string color = QXHTMLHelper::getHTMLRepresentationForColor(backgroundColor());
    std::string picture;
    if (hasBackgroundImage())
        picture = escapedHTMLString(percentEncodedPath(
            exporter.addResourceToResourceFolder(2, getAbsoluteFilePath(backgroundImage())).value_or("")));
    // Ends by closing the style attribute and the tag, so it has to be the last piece of each
    // opening DIV it is added to; a style added after it would show up as page text.
    const std::string background = (picture.empty() ? std::string() : " background-image:url('" + picture + "');") +
                                   " BACKGROUND-COLOR: " + color + "; BACKGROUND-REPEAT: no-repeat\">\n";
    const std::string leftWidth = m_leftBar ? platform::format(" WIDTH: %dpx;", width()) : std::string();

    std::string html = "\n<!-- Start of Bar -->\n";
    // A bar without children is one closed box with the frame's height, so that its colour and
    // picture still fill the place it has on the page.
    if (childCount() == 0) {
        if (!picture.empty())
            html += platform::format("<DIV style=\"background-image:url('%s'); BACKGROUND-COLOR: %s; HEIGHT: %dpx;",
                                     picture.c_str(), color.c_str(), height());
        else
            html += platform::format("<DIV style=\"BACKGROUND-COLOR: %s; HEIGHT: %dpx;", color.c_str(), height());
        return html + leftWidth + " CLEAR: both; DISPLAY: block;\"></DIV>\n<!-- End of of Bar -->\n";
    }

    // The list: the second child after a title text; otherwise the first child of the first kind that the
    // first child is, else the second.
    std::shared_ptr<QXPageItemDef> list;
    ListKind kind = ListKind::None;
    auto first = childItemAtIndex(0), second = childItemAtIndex(1);
    // Tests the kinds in a fixed order and gives None for a missing child too, as a dynamic_cast
    // of null yields null.
    auto classify = [](const std::shared_ptr<QXPageItemDef>& item) {
        return isKind<QXHTMLPageItemGroup>(item) ? ListKind::ItemGroup
               : isKind<QXHTMLTreeList>(item)    ? ListKind::TreeList
               : isKind<QXHTMLLevelList>(item)   ? ListKind::LevelList
                                                 : ListKind::None;
    };
    if (isKind<QXHTMLText>(first)) {
        list = second;
        kind = classify(second);
    } else if (classify(first) != ListKind::None) {
        list = first;
        kind = classify(first);
    } else {
        list = second;
        kind = classify(second);
    }

    // A first child that is itself the list is left out here, otherwise it would be rendered
    // twice, once as title and once as list.
    std::string title;
    if (first && first->isVisible() && first != list)
        if (auto* renderer = dynamic_cast<QXHTMLRendering*>(first.get()))
            title = renderer->getHTMLAsString(exporter);

    platform::Point correction;
    if (auto* group = dynamic_cast<QXHTMLPageItemGroup*>(list.get()))
        correction = group->correctionOffset();
    const platform::Rect box = list ? list->frame() : platform::Rect();
    // The vertical distance goes into a separate spacer box: a list at y 12 with a correction of
    // -4 gets one of 8px. A negative distance gives a box without a height, and zero gives none.
    const double offset = correction.y + box.origin.y;
    auto spacer = [&](bool treeForm) -> std::string {
        if (offset > 0)
            return platform::format("<div style=\"HEIGHT: %.0fpx\"><FONT size=\"1px\"></FONT></div>\n", offset);
        if (offset < 0)
            return treeForm ? "<div style=\"\"><FONT size=\"1px\"></FONT></div>\n"
                            : "<div style=\" \"><FONT size=\"1px\"></FONT></div>\n";
        return {};
    };

    switch (kind) {
    case ListKind::ItemGroup: {
        auto* group = static_cast<QXHTMLPageItemGroup*>(list.get());
        int outer = height();
        // A top bar whose group has items takes its minimum height in place of the frame's height;
        // a left bar or an empty group keeps the frame's.
        if (!m_leftBar && group->childItemCount() > 0)
            outer = m_minHeight;
        // Heights of 7 or less are not written, which leaves the box to be sized by its content.
        html += outer > 7 ? platform::format("<DIV style=\"position: relative; HEIGHT: %dpx;", outer)
                          : std::string("<DIV style=\"position: relative;");
        html += leftWidth + " CLEAR: both; DISPLAY: block;" + background + title;
        html += "<DIV style=\"" + background + spacer(false);
        html += platform::format("<DIV style=\"PADDING-LEFT: %.0fpx;", correction.x + box.origin.x);
        if (!group->extendToRightParentEdge())
            html += platform::format(" WIDTH: %.0fpx;", box.size.width);
        html += "\">\n" + group->getHTMLAsString(exporter) + "</DIV></DIV></DIV>\n";
        m_styleBlocks += group->getStyleBlocksAsString();
        break;
    }
    case ListKind::TreeList:
    case ListKind::LevelList: {
        html += platform::format("<DIV style=\"position: relative; HEIGHT: %.0fpx;", frame().size.height);
        html += leftWidth + " CLEAR: both; DISPLAY: block;" + background + title;
        html += "<DIV style=\"" + background + spacer(true);
        QXHTMLRendering* renderer = nullptr;
        if (auto* tree = dynamic_cast<QXHTMLTreeList*>(list.get())) {
            // The indent is taken off the width on both sides: a frame 200 wide at x 10 without a
            // correction gives a box of 180px, and wider trees scroll inside it.
            html += platform::format("<DIV style=\"margin:0px; PADDING-LEFT: %.0fpx; WIDTH: %dpx; OVERFLOW: auto; "
                                     "OVERFLOW-X: auto; overflow: -moz-scrollbars-horizontal-auto;\">\n",
                                     box.origin.x + correction.x,
                                     static_cast<int>(box.size.width - 2 * box.origin.x - correction.x));
            // The style name is set before the list is rendered, so that its markup and its rules
            // can use the same class.
            tree->usePredefinedStyle(platform::format("treestyle%d", ++treeCounter));
            renderer = tree;
        } else {
            // The kind is TreeList or LevelList here and the tree test has failed, so the plain
            // cast matches the object.
            auto* levels = static_cast<QXHTMLLevelList*>(list.get());
            html += platform::format("<DIV style=\"PADDING-LEFT: %.0fpx; WIDTH: %.0fpx;\">",
                                     box.origin.x + correction.x, box.size.width);
            levels->usePredefinedStyle(platform::format("treestyle%d", ++levelCounter));
            renderer = levels;
        }
        html += renderer->getHTMLAsString(exporter);
        m_styleBlocks += renderer->getStyleBlocksAsString();
        // Closes the indenting box, the background box and the outer box, in that order.
        html += "</DIV></DIV></DIV>\n";
        break;
    }
    // No child qualifies as a list, so just the title is written; a second child of another kind
    // does not appear in the markup.
    case ListKind::None:
        html += platform::format("<DIV style=\"position: relative; HEIGHT: %.0fpx;", frame().size.height);
        html += leftWidth + " CLEAR: both; DISPLAY: block;" + background + title + "</DIV>\n";
        break;
    }
    return html + "<!-- End of of Bar -->\n";
}
