#include "utilities/HSToolbarItem.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"
#include "utilities/NSImageEx.h"
#include "utilities/NSProcessInfoEx.h"

#include <cstdlib>

using namespace platform;

namespace {
std::optional<bool> s_modernOverride;

// The table's value for the key, or `fallback` when the key is missing.
std::string tableValue(const std::string& key, const std::string& fallback) {
    static const std::string missing("\x1f");
    std::string value = Bundle::main().localizedString(key, missing, HSToolbarItem::sourceTableName());
    return value == missing ? fallback : value;
}

std::optional<Image> named(const std::string& name) {
    return name.empty() ? std::nullopt : Image::named(name);
}

std::optional<Image> menuImage(const std::optional<Image>& image) {
    return image ? std::optional<Image>(imageWithSize(*image, {16, 16})) : std::nullopt;
}
} // namespace

bool HSToolbarItem::isModern() {
    return s_modernOverride ? *s_modernOverride : sinceOSXVersion(10, 10);
}

void HSToolbarItem::setModernOverride(std::optional<bool> modern) {
    s_modernOverride = modern;
}

std::string HSToolbarItem::sourceTableName() {
    return isModern() ? "toolbar" : "toolbar_L";
}

std::string HSToolbarItem::captionForIdentifier(const std::string& identifier) {
    return tableValue(identifier + "Caption", identifier);
}

std::string HSToolbarItem::toolTipForIdentifier(const std::string& identifier) {
    return tableValue(identifier + "ToolTip", identifier);
}

std::string HSToolbarItem::classViewForIdentifier(const std::string& identifier) {
    return tableValue(identifier + "ClassView", identifier);
}

std::optional<Image> HSToolbarItem::imageForIdentifier(const std::string& identifier) {
    return named(tableValue(identifier + "Image", ""));
}

std::optional<Image> HSToolbarItem::imageForName(const std::string& key) {
    return named(tableValue(key, ""));
}

void HSToolbarItem::setImageForName(platform::ToolbarItem& item, const std::string& key) {
    std::string name = tableValue(key, "");
    if (name.empty())
        return;
    item.setIconName(name);
    if (auto image = named(name))
        item.setImage(image);
}

std::shared_ptr<HSToolbarItem> HSToolbarItem::qxToolbarItemWithIdentifier(const std::string& identifier) {
    return qxToolbarItemWithIdentifier(identifier, {}, {});
}

std::shared_ptr<HSToolbarItem> HSToolbarItem::qxToolbarItemWithIdentifier(const std::string& identifier,
                                                                          std::weak_ptr<Responder> target,
                                                                          std::string action) {
    std::string caption = captionForIdentifier(identifier);
    std::string toolTip = toolTipForIdentifier(identifier);
    std::string imageName = tableValue(identifier + "Image", "");
    auto item = std::make_shared<HSToolbarItem>(identifier);
    auto view = viewForItem(*item);
    item->setLabel(caption);
    item->setPaletteLabel(caption);
    item->setToolTip(toolTip);
    item->setImage(named(imageName));
    item->setIconName(imageName);
    item->setAction(std::move(action));
    item->setTarget(std::move(target));
    if (view) {
        // The control follows the item's action and target.
        if (auto* control = dynamic_cast<Control*>(view.get())) {
            control->setAction(item->action());
            control->setTarget(item->target());
        }
        item->setView(view);
    }
    return item;
}

std::shared_ptr<View> HSToolbarItem::viewForItem(HSToolbarItem& item) {
    const std::string& identifier = item.itemIdentifier();
    const std::string kind = classViewForIdentifier(identifier);
    const bool modern = isModern();
    const Size maxSize = modern ? Size{44, 27} : Size{56, 48};
    std::shared_ptr<View> view;
    double minWidth = 44;
    if (kind == "NSSegmentedControl") {
        auto control = std::make_shared<SegmentedControl>();
        int64_t count = std::atoll(tableValue(identifier + "Segments", "").c_str());
        control->setSegmentCount(std::max<int64_t>(count, 0));
        std::string caption = tableValue(identifier + "Caption", "");
        for (int64_t i = 0; i < control->segmentCount(); ++i) {
            std::string segmentCaption = tableValue(identifier + format("Caption_%li", long(i)), "");
            std::string toolTip = tableValue(identifier + format("ToolTip_%li", long(i)), identifier);
            std::string imageName = tableValue(identifier + format("Image_%li", long(i)), identifier);
            auto image = named(imageName);
            control->setImageForSegment(image, i);
            // A segment without a picture of its own shows its caption.
            if (!image)
                control->setLabelForSegment(segmentCaption, i);
            control->setSelectedForSegment(false, i);
            control->setToolTipForSegment(toolTip, i);
            control->setWidthForSegment(48, i);
        }
        control->sizeToFit();
        item.setLabel(caption);
        item.setPaletteLabel(caption);
        control->setAction(item.action());
        control->setTarget(item.target());
        minWidth = float(control->frame().width());
        view = control;
    } else if (kind == "NSPopUpButton") {
        auto button = std::make_shared<PopUpButton>(Rect{0, 0, 44, 27}, true);
        button->setTag(0);
        button->addItemWithTitle("");
        std::string caption = captionForIdentifier(identifier);
        std::string toolTip = toolTipForIdentifier(identifier);
        auto image = named(tableValue(identifier + "Image", identifier));
        button->itemAtIndex(0)->setImage(image);
        button->setToolTip(toolTip);
        button->setTitle(caption);
        item.setLabel(caption);
        item.setImage(image);
        item.setToolTip(toolTip);
        view = button;
    } else if (modern) {
        auto button = std::make_shared<Button>(Rect{0, 0, 44, 27});
        std::string caption = captionForIdentifier(identifier);
        button->setImage(named(tableValue(identifier + "Image", identifier)));
        button->setToolTip(toolTipForIdentifier(identifier));
        item.setLabel(caption);
        item.setPaletteLabel(caption);
        view = button;
    } else {
        return nullptr;
    }
    item.setMenuFormRepresentation(nullptr);
    item.setMinSize({minWidth, 27});
    item.setMaxSize(maxSize);
    return view;
}

void HSToolbarItem::validate() {
    ToolbarItem::validate();
    auto* button = dynamic_cast<Control*>(view().get());
    bool isButton = dynamic_cast<Button*>(button) || dynamic_cast<PopUpButton*>(button);
    if (!isButton || !toolbar())
        return;
    if (!isModern()) {
        bool small = toolbar()->sizeMode() == Toolbar::SizeMode::Small;
        if (auto* plain = dynamic_cast<Button*>(button); plain && plain->cell().image()) {
            Image image = *plain->cell().image();
            image.setSize(small ? Size{24, 24} : Size{32, 32});
            plain->setImage(image);
        }
    }
    Responder* target = this->target().get();
    if (!target)
        target = Application::shared().targetForAction(action());
    if (target)
        button->setEnabled(target->validateToolbarItem(*this));
}

std::shared_ptr<MenuItem> HSToolbarItem::menuFormRepresentation() {
    if (m_menuForm)
        return m_menuForm;
    View* view = this->view().get();
    if (auto* segmented = dynamic_cast<SegmentedControl*>(view)) {
        auto top = std::make_shared<MenuItem>(label());
        auto submenu = std::make_shared<Menu>(label());
        for (int64_t i = 0; i < segmented->segmentCount(); ++i) {
            const std::string& segmentLabel = segmented->labelForSegment(i);
            auto entry = std::make_shared<MenuItem>(segmentLabel.empty() ? top->title() : segmentLabel,
                                                    action().empty() ? segmented->action() : action());
            entry->setTarget(target() ? target() : segmented->target());
            entry->setTag(segmented->tagForSegment(i));
            entry->setImage(menuImage(segmented->imageForSegment(i)));
            submenu->addItem(entry);
        }
        top->setSubmenu(submenu);
        top->setImage(menuImage(image()));
        m_menuForm = top;
    } else if (auto* control = dynamic_cast<Control*>(view);
               control && (dynamic_cast<Button*>(view) || dynamic_cast<PopUpButton*>(view))) {
        auto item = std::make_shared<MenuItem>(label().empty() ? control->cell().title() : label(),
                                               action().empty() ? control->action() : action());
        item->setTarget(target() ? target() : control->target());
        item->setImage(menuImage(image() ? image() : control->cell().image()));
        m_menuForm = item;
    }
    return m_menuForm;
}
