#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/ui/Responder.h"
#include "utilities/HSObserver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QXCellListView;
class QXReferenceNode;

namespace platform {
class Event;
class View;
} // namespace platform

// One row of the object list: a reference of a branch (text note, connection or attachment) with its icon and
// title, "Include in export", the path of a file reference, the link type and link of a link, "Show as button"
// and "Open link in new window". Every change is written straight into the reference; the row follows the
// reference's changes.
class QXReferenceInfoCell : public platform::Responder,
                            public HSObserver,
                            public std::enable_shared_from_this<QXReferenceInfoCell> {
public:
    // Parts of the row, in the bit order of the flags.
    enum Flag : uint16_t {
        ShowsTriangle = 1 << 0,
        ShowsIcon = 1 << 1,
        ShowsTitle = 1 << 2,
        ShowsExportMark = 1 << 3,
        ShowsReference = 1 << 4,
        ShowsBrowseRef = 1 << 5,
        ShowsLinkLabel = 1 << 6,
        ShowsLink = 1 << 7,
        ShowsBrowseLink = 1 << 8,
        ShowsExport = 1 << 9,
        ShowsOpenIn = 1 << 10,
        ShowsAsButton = 1 << 11,
    };
    // The link-type pop-up's items, in order.
    enum LinkItem { LinkToFile = 0, LinkToFolder = 1, WebLink = 2, MailLink = 3, NoLink = 4 };
    // The text fields of a row that can be edited.
    enum class Field { Title, Path, Link };

    struct Rects {
        platform::Rect icon, title, exportCheck, reference, browseRef, linkLabel, link, browseLink, asButton, openIn;
    };

    QXReferenceInfoCell();
    ~QXReferenceInfoCell() override;

    void setNode(const std::shared_ptr<QXReferenceNode>& node);
    const std::shared_ptr<QXReferenceNode>& node() const { return m_node; }
    void setControlView(QXCellListView* view) { m_view = view; }
    QXCellListView* controlView() const { return m_view; }
    void setNewLook(bool newLook);
    bool newLook() const { return m_newLook; }
    uint64_t controlSize() const { return m_controlSize; }
    // The object list inspector, which deletes and opens references.
    void setTarget(std::weak_ptr<platform::Responder> target) { m_target = std::move(target); }

    uint16_t flags() const { return m_flags; }
    bool shows(Flag flag) const { return (m_flags & flag) != 0; }
    // What the parts show.
    const std::string& titleText() const { return m_title; }
    const std::string& titlePlaceholder() const { return m_titlePlaceholder; }
    const std::string& iconName() const { return m_icon; }
    bool exportChecked() const { return m_export; }
    bool openInChecked() const { return m_openIn; }
    bool asButtonChecked() const { return m_asButton; }
    const std::string& pathText() const { return m_path; }
    const std::string& linkText() const { return m_link; }
    const std::string& linkPlaceholder() const { return m_linkPlaceholder; }
    int linkItem() const { return m_linkItem; }
    bool isLinkEditable() const { return m_linkEditable; }
    bool isLinkEnabled() const { return m_linkItem != NoLink; }
    std::string linkImageName() const;
    static std::string linkItemTitle(int item);

    void adjustToNode();
    void updateFromNode();
    // The rectangles of the shown parts for a frame, and the frame the row uses.
    platform::Rect tileWithFrame(const platform::Rect& frame, Rects* rects = nullptr) const;
    platform::Size cellSizeForBounds(const platform::Rect& bounds) const;
    platform::Size cellSize() const { return cellSizeForBounds({0, 0, 200, 100}); }
    void drawWithFrame(const platform::Rect& frame, platform::View& view) const;
    bool trackMouse(const platform::Event& event, const platform::Rect& frame, platform::View& view);
    // The tool tips of the path field, the link field and the link-type button, where shown.
    std::vector<std::pair<platform::Rect, std::string>> toolTips(const platform::Rect& frame) const;

    // Editing: the field's text is written into the reference.
    void startTitleEditing();
    void startEditing(Field field);
    void endEditing(Field field, const std::string& text);
    std::optional<Field> editedField() const { return m_editing; }

    // The check boxes (the new value is the one given) and the link type.
    void exportCheck(bool on);
    void openInCheck(bool on);
    void showAsButtonCheck(bool on);
    void linkTypeSelect(int item);
    void browsePath();
    void browseURL();
    void deleteObject();
    void executeObject();
    // The row has one form; these keep the protocol of a collapsible row.
    void expand() { adjustToNode(), updateFromNode(); }
    void collapse() { expand(); }
    void toggleCollapse();

    void notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode* node, const std::string& property) override;

private:
    void redraw() const;
    // The reference that drives the link row: the related link of a picture file, the node otherwise.
    std::shared_ptr<QXReferenceNode> linkReference() const;
    void writeLink(QXReferenceNode& target, int32_t subtype, const std::string& text) const;

    std::shared_ptr<QXReferenceNode> m_node;
    QXCellListView* m_view = nullptr;
    std::weak_ptr<platform::Responder> m_target;
    bool m_newLook = false;
    uint64_t m_controlSize = 2;
    bool m_expanded = true;
    uint16_t m_flags = 0;
    std::string m_title, m_titlePlaceholder = "(Title)", m_icon, m_path, m_link, m_linkPlaceholder;
    bool m_export = false, m_openIn = false, m_asButton = false, m_linkEditable = false;
    int m_linkItem = NoLink;
    std::optional<Field> m_editing;
};
