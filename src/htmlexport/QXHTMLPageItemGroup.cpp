/*
 * Writes a group of buttons or links as HTML between two spacer blocks. The first child decides
 * whether the group gets a button or a link style name, and the items all render under that name.
 * One item's CSS rules therefore stand for the whole group and are kept until the next rendering.
 */
#include "htmlexport/QXHTMLPageItemGroup.h"

#include "htmlexport/QXHTMLButton.h"
#include "htmlexport/QXHTMLLink.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"

namespace {

constexpr const char* OnlyButtonsAndLinks =
    "Only Buttons and Links are supported as child items of a PageItemGroup object in HTML export";

} // namespace

platform::Point QXHTMLPageItemGroup::correctionOffset() const {
    auto first = childItemAtIndex(0);
    if (dynamic_cast<QXHTMLButton*>(first.get()))
        return {-double(childItemGapX()), -double(childItemGapY())};
    // With a y gap of 4, a link group gets the offset (0, -6).
    if (dynamic_cast<QXHTMLLink*>(first.get()))
        return {0, -2.0 - childItemGapY()};
    return {0, 0};
}

std::string QXHTMLPageItemGroup::getHTMLAsString(QXHTMLExport& exporter) {
    // The counters run on across groups and pages, so two rendered button groups get
    // buttongroupstyle_1 and buttongroupstyle_2 and their rules do not collide.
    static int buttonGroupCounter = 0;
    static int linkGroupCounter = 0;
    // Cleared before the early return, so a group that has become empty does not hand out the
    // rules of its last rendering.
    m_styleBlocks.clear();
    if (childItemCount() == 0)
        return {};
    auto first = childItemAtIndex(0);
    std::string styleId;
    if (dynamic_cast<QXHTMLButton*>(first.get()))
        styleId = platform::format("buttongroupstyle_%d", ++buttonGroupCounter);
    else if (dynamic_cast<QXHTMLLink*>(first.get()))
        styleId = platform::format("linkgroupstyle_%d", ++linkGroupCounter);
    else
        throw platform::InternalInconsistencyException(OnlyButtonsAndLinks);
    std::string html = platform::format("<div style=\"display:block; clear:both; overflow:hidden; width:40px; "
                                        "height:%dpx;\">&nbsp;</div>",
                                        childItemGapY() + 6);
    QXHTMLRendering* last = nullptr;
    for (const auto& item : childItems()) {
        if (auto* button = dynamic_cast<QXHTMLButton*>(item.get())) {
            button->setButtonXGap(childItemGapX(), childItemGapY());
            button->usePredefinedStyle(styleId);
            last = button;
        } else if (auto* link = dynamic_cast<QXHTMLLink*>(item.get())) {
            link->setLinkXGap(childItemGapX(), childItemGapY());
            link->usePredefinedStyle(styleId);
            last = link;
        } else {
            throw platform::InternalInconsistencyException(OnlyButtonsAndLinks);
        }
        html += last->getHTMLAsString(exporter);
    }
    // The items share one style name, so the last one's rules are enough. The early return for an
    // empty group guarantees that last is set.
    m_styleBlocks += last->getStyleBlocksAsString();
    return html + "<div style=\"display:block; clear:both; overflow:hidden; width:40px; height:6px;\">&nbsp;</div>";
}
