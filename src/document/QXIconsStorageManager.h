#pragma once

#include "model/QXIconsStorage.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/WindowController.h"

#include <map>
#include <memory>
#include <string>

namespace platform {
class Button;
}

inline constexpr const char QXInfoColumn[] = "InfoColumn";
inline constexpr const char QXNameColumn[] = "NameColumn";
inline constexpr const char QXIconNamePboardType[] = "QXIconNamePboardType";
inline constexpr const char QXIconGroupPboardType[] = "QXIconGroupPboardType";

// The modal window that edits the custom part of the icon library: groups with their names and exclusive
// flags, and the images in them. It works on a working copy of the library, written to the user's folder by
// "Done" and dropped by "Cancel".
class QXIconsStorageManager : public platform::WindowController,
                              public platform::OutlineViewDataSource,
                              public platform::OutlineViewDelegate {
public:
    // What a row shows: a group, an icon of a group, or the row that adds a group.
    struct Item {
        enum class Kind { Group, Icon, AddGroup } kind;
        std::string group;
        std::string icon;
    };
    // Button tags: "Done" writes, any other ends without writing; "Add Images" adds images, others a group.
    static constexpr int64_t DoneTag = 0;
    static constexpr int64_t CancelTag = 1;
    static constexpr int64_t AddImagesTag = 1;
    static constexpr int64_t AddGroupTag = 0;

    QXIconsStorageManager();
    ~QXIconsStorageManager() override;

    // Runs the window modally, showing the group when it is a custom group; returns the ending button's tag.
    int64_t beginModalWithGroup(const std::string& group);

    // The working copy while the window runs; null otherwise.
    QXIconsStorage* storage() const { return m_storage.get(); }
    platform::OutlineView& outline() const { return *m_outline; }
    platform::Button& addGroupButton() const { return *m_addGroupButton; }
    platform::Button& addImagesButton() const { return *m_addImagesButton; }
    platform::Button& removeButton() const { return *m_removeButton; }
    platform::Button& doneButton() const { return *m_doneButton; }
    platform::Button& cancelButton() const { return *m_cancelButton; }
    const Item* itemAtRow(int64_t row) const;

    // The actions of the window's controls.
    void add(int64_t tag);
    void remove();
    void done(int64_t tag);
    void changeExclusive(const std::string& group, bool exclusive);
    bool rename(const Item& item, const std::string& name);
    // Adds the image files to the group from the index on; with the size test, images over 512 points are
    // skipped (the add button), without it every image that loads is taken (files dropped on the window).
    void addImageFiles(const std::vector<std::string>& paths, const std::string& group, long index, bool sizeTest);
    void reload();

    // Data source and delegate.
    int64_t numberOfChildrenOfItem(platform::OutlineView&, platform::OutlineItem item) override;
    platform::OutlineItem child(platform::OutlineView&, int64_t index, platform::OutlineItem item) override;
    bool isItemExpandable(platform::OutlineView&, platform::OutlineItem item) override;
    platform::PropertyValue objectValueForTableColumnByItem(platform::OutlineView&, platform::TableColumn& column,
                                                            platform::OutlineItem item) override;
    void setObjectValueForTableColumnByItem(platform::OutlineView&, const platform::PropertyValue& value,
                                            platform::TableColumn& column, platform::OutlineItem item) override;
    bool writeItems(platform::OutlineView&, const std::vector<platform::OutlineItem>& items,
                    platform::Pasteboard& pasteboard) override;
    uint64_t validateDrop(platform::OutlineView&, platform::DraggingInfo& info, platform::OutlineItem item,
                          int64_t index) override;
    bool acceptDrop(platform::OutlineView&, platform::DraggingInfo& info, platform::OutlineItem item,
                    int64_t index) override;
    void willDisplayCell(platform::OutlineView&, platform::Cell& cell, platform::TableColumn& column,
                         platform::OutlineItem item) override;
    bool shouldEditTableColumn(platform::OutlineView&, platform::TableColumn& column,
                               platform::OutlineItem item) override;
    bool shouldSelectItem(platform::OutlineView&, platform::OutlineItem item) override;
    void outlineViewSelectionDidChange(platform::OutlineView&) override;

protected:
    std::shared_ptr<platform::Window> makeWindow() override;

private:
    class IconsOutlineView;
    Item* itemFor(Item::Kind kind, const std::string& group, const std::string& icon = {});
    const Item* selectedItem() const;
    void updateUI();

    std::unique_ptr<QXIconsStorage> m_storage;
    platform::NotificationCenter::Token m_observer = 0;
    // Rows keep their items across reloads, so expansion and selection stay.
    std::map<std::string, std::unique_ptr<Item>> m_items;
    std::shared_ptr<platform::OutlineView> m_outline;
    std::shared_ptr<platform::Button> m_addGroupButton, m_addImagesButton, m_removeButton, m_doneButton, m_cancelButton;
    std::string m_draggedIcon, m_draggedGroup;
};
