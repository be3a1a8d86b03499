/*
 * Declares the object that is at once data source and delegate of the outline it owns. The outline
 * calls back into the overrides for its rows, values and fonts, and a change of selection leads to
 * `updateUI`, which rewrites the explanation without reloading any counts.
 */
#pragma once

#include "platform/ui/OutlineView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class TextField;
class View;
} // namespace platform

class QXWindowController;

// The table of the statistics popover: the counts of the document ("document.branches", "document.words",
// "document.chars", "document.charsNoSpace") and of the selection (its words and characters), with the
// explanation of the selected row below.
class QXStatisticController : public platform::OutlineViewDataSource, public platform::OutlineViewDelegate {
public:
    // The controller pointer may be null; the rows then appear with counts of 0.
    explicit QXStatisticController(QXWindowController* controller);

    QXWindowController* windowController() const { return m_windowController; }
    // Only stores the pointer. Call `update` afterwards, or the outline goes on showing the counts
    // it has.
    void setWindowController(QXWindowController* controller) { m_windowController = controller; }
    const std::shared_ptr<platform::View>& view() const { return m_view; }
    platform::OutlineView& outline() { return *m_outline; }
    platform::TextField& info() { return *m_info; }

    // Reloads the counts, then the explanation.
    void update();
    // Refreshes the explanation alone, and clears it when no row is selected.
    void updateUI();

    static const std::vector<std::string>& groups();
    static const std::vector<std::string>& parametersForGroup(const std::string& group);
    int64_t valueForItem(const std::string& item) const;
    static std::string nameForItem(const std::string& item);
    static std::string infoForItem(const std::string& item);

    int64_t numberOfChildrenOfItem(platform::OutlineView&, platform::OutlineItem item) override;
    platform::OutlineItem child(platform::OutlineView&, int64_t index, platform::OutlineItem item) override;
    bool isItemExpandable(platform::OutlineView&, platform::OutlineItem item) override;
    platform::PropertyValue objectValueForTableColumnByItem(platform::OutlineView&, platform::TableColumn& column,
                                                            platform::OutlineItem item) override;
    void willDisplayCell(platform::OutlineView&, platform::Cell& cell, platform::TableColumn&,
                         platform::OutlineItem item) override;
    bool shouldSelectItem(platform::OutlineView&, platform::OutlineItem item) override;
    void outlineViewSelectionDidChange(platform::OutlineView&) override { updateUI(); }

private:
    static bool isGroup(platform::OutlineItem item);
    static const std::string& itemString(platform::OutlineItem item);

    // Not owned: the window controller has to outlive this object or be replaced by null before it
    // goes.
    QXWindowController* m_windowController = nullptr;
    std::shared_ptr<platform::View> m_view;
    std::shared_ptr<platform::OutlineView> m_outline;
    std::shared_ptr<platform::TextField> m_info;
};
