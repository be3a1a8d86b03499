/*
 * Shows one reference node as a cell in a list and lets the user edit it in place. The node's
 * state is copied into the cell in two steps: adjustToNode decides which rows exist, as flags, and
 * updateFromNode fetches the values they show. tileWithFrame turns the flags into rectangles, and
 * sizing, drawing, tool tips, mouse tracking and the text editor all take their positions from it.
 * Edits go the other way: they are written to the node first and then read back, so the cell shows
 * what the node accepted.
 */
#include "inspectors/QXReferenceInfoCell.h"

#include "inspectors/QXCellListView.h"
#include "inspectors/QXObjectListInspector.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <cstring>
#include <filesystem>

using platform::Rect;

namespace {

// A target value is a variant; one that holds something other than text gives an empty string
// instead of throwing.
std::string textOf(const QXTargetValue& value) {
    auto* text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

// Relies on the link subtypes being numbered without gaps from QXAttachmentNone to
// QXAttachmentMail. None counts as a link subtype, so an attachment without a link still has the
// row in which one can be chosen.
bool isLinkSubtype(int32_t subtype) {
    return subtype >= QXAttachmentNone && subtype <= QXAttachmentMail;
}

// The natural heights of a field line and a check box, by control size (0 regular, 2 mini).
double fieldHeight(uint64_t size) {
    return size == 0 ? 17 : 14;
}
double checkHeight(uint64_t size) {
    return size == 0 ? 18 : 14;
}
// An estimate from the length of the title in bytes, not a measurement: 18 for the box and its
// gap, then a fixed width per byte. "Show as button" has 14 bytes, so it gets 18 + 91 = 109 at
// regular size and 18 + 77 = 95 at the small one. The result is also the area that takes the
// click.
double checkWidth(const std::string& title, uint64_t size) {
    return std::ceil(18 + double(title.size()) * (size == 0 ? 6.5 : 5.5));
}

} // namespace

QXReferenceInfoCell::QXReferenceInfoCell() = default;

QXReferenceInfoCell::~QXReferenceInfoCell() {
    if (m_node)
        m_node->removeObserver(this);
}

void QXReferenceInfoCell::setNode(const std::shared_ptr<QXReferenceNode>& node) {
    // Setting the same node again must not register the cell as an observer twice.
    if (node == m_node)
        return;
    // The old node has to be left before m_node is overwritten, since the destructor only
    // unregisters from the current one.
    if (m_node)
        m_node->removeObserver(this);
    m_node = node;
    // This pointer shares ownership with the cell but points at its HSObserver base.
    // shared_from_this needs a cell already held by a shared_ptr, so a node cannot be set from the
    // constructor.
    if (m_node)
        m_node->addObserver(std::shared_ptr<HSObserver>(shared_from_this(), static_cast<HSObserver*>(this)));
    m_expanded = true;
    adjustToNode();
    updateFromNode();
}

// Changes the look and the control size, which sets the row heights, but asks for no new layout or
// redraw; that is left to the caller.
void QXReferenceInfoCell::setNewLook(bool newLook) {
    m_newLook = newLook;
    m_controlSize = newLook ? 0 : 2;
}

void QXReferenceInfoCell::notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode*, const std::string&) {
    adjustToNode();
    updateFromNode();
    // A change to the node can add or remove rows and so alter the cell's height, which moves its
    // neighbours; redrawing this cell would not be enough.
    if (m_view)
        m_view->setNeedsTile();
}

// A picture's own target is its image file, so its link is kept in a separate related reference,
// which may be null. Other nodes are their own link.
std::shared_ptr<QXReferenceNode> QXReferenceInfoCell::linkReference() const {
    if (!m_node)
        return nullptr;
    if (m_node->type() == QXReferenceAttachment && m_node->subtype() == QXAttachmentPicture)
        return m_node->relatedLink();
    return m_node;
}

void QXReferenceInfoCell::adjustToNode() {
    m_expanded = true;
    // These three rows are there for any node, and also without one.
    m_flags = ShowsIcon | ShowsTitle | ShowsExport;
    if (!m_node)
        return;
    const int32_t type = m_node->type(), subtype = m_node->subtype();
    const bool attachment = type == QXReferenceAttachment;
    const auto& related = m_node->relatedLink();
    // A connection shows its path only when it has a related reference, because updateFromNode
    // takes the path from there.
    if ((type == QXReferenceConnection && related) || (attachment && subtype >= 5 && subtype <= 9))
        m_flags |= ShowsReference | ShowsBrowseRef;
    if (attachment && (isLinkSubtype(subtype) || subtype == QXAttachmentPicture))
        m_flags |= ShowsLinkLabel | ShowsLink;
    if (shows(ShowsLink)) {
        // What the link points to may be recorded on the related reference or on the node itself,
        // so both are looked at. A picture linked to a web page gets the link row, the new window
        // box and the button box, but no button to browse for the link; one linked to a file gets
        // the browse button and no new window box.
        const bool relatedFile =
            related && (related->subtype() == QXAttachmentFolder || related->subtype() == QXAttachmentFile);
        if (relatedFile || (attachment && (subtype == QXAttachmentFolder || subtype == QXAttachmentFile)))
            m_flags |= ShowsBrowseLink;
        if (subtype == QXAttachmentWeb || (related && related->subtype() == QXAttachmentWeb))
            m_flags |= ShowsOpenIn;
    }
    if (attachment && subtype == QXAttachmentPicture)
        m_flags |= ShowsAsButton;
}

void QXReferenceInfoCell::updateFromNode() {
    if (!m_node)
        return;
    m_export = m_node->includeInExport();
    m_openIn = m_node->htmlOpenInNewWindow();
    m_asButton = m_node->htmlShowAsButton();
    m_icon = m_node->referenceIcon();
    const std::string title = m_node->title();
    if (title.empty())
        m_titlePlaceholder = QXReferenceNode::defaultTitle();
    else
        m_title = title;
    const auto& related = m_node->relatedLink();
    if (m_node->type() == QXReferenceConnection)
        m_path = related ? textOf(related->targetValue()) : std::string();
    else
        m_path = textOf(m_node->targetValue());

    const bool picture = m_node->type() == QXReferenceAttachment && m_node->subtype() == QXAttachmentPicture;
    auto link = linkReference();
    // A picture without a related link gives -1 and ends in the default case, as do subtypes that
    // are no link. File and folder links are not editable as text; they are chosen with the browse
    // button.
    switch (link ? link->subtype() : -1) {
    case QXAttachmentFolder:
        m_linkPlaceholder = "(Folder Link)", m_linkItem = LinkToFolder, m_linkEditable = false;
        break;
    case QXAttachmentFile:
        m_linkPlaceholder = "(File Link)", m_linkItem = LinkToFile, m_linkEditable = false;
        break;
    case QXAttachmentWeb:
        m_linkPlaceholder = "(Web Link)", m_linkItem = WebLink, m_linkEditable = true;
        break;
    case QXAttachmentMail:
        m_linkPlaceholder = "(e-Mail Link)", m_linkItem = MailLink, m_linkEditable = true;
        break;
    default:
        m_linkPlaceholder = "(No Link)", m_linkItem = NoLink, m_linkEditable = false;
        break;
    }
    // The switch leaves the untranslated key here; it is replaced by its translation in one place.
    m_linkPlaceholder = platform::localizedString(m_linkPlaceholder);
    if (picture) {
        m_link = link ? textOf(link->targetValue()) : std::string();
    } else if (m_linkItem == WebLink) {
        // A web link shows the full target reference, while the other kinds show only the text of
        // the target value.
        m_link = m_node->targetRef();
    } else if (m_linkItem != NoLink) {
        m_link = textOf(m_node->targetValue());
    }
    redraw();
}

std::string QXReferenceInfoCell::linkItemTitle(int item) {
    // The order must match the numbering of the link items and the subtypes table in
    // linkTypeSelect, since the same number indexes all of them.
    static const char* titles[] = {"Link to File", "Link to Folder", "Web Link", "e-Mail Link", "No Link"};
    return item >= 0 && item <= NoLink ? platform::localizedString(titles[item]) : std::string();
}

std::string QXReferenceInfoCell::linkImageName() const {
    static const char* images[] = {"object_link_file", "object_link_folder", "object_link_web", "object_link_mail",
                                   "object_nolink"};
    // Needs m_linkItem to lie between 0 and NoLink; updateFromNode assigns it from the named
    // items.
    return images[m_linkItem];
}

void QXReferenceInfoCell::redraw() const {
    if (m_view)
        m_view->setNeedsDisplay(true);
}

// ---- Layout and drawing ----

Rect QXReferenceInfoCell::tileWithFrame(const Rect& frame, Rects* out) const {
    // Rows are stacked from the top, with cursor as the next free y and a gap of 4 after each row.
    // At y 0 and regular size the title spans 4 to 21 and the export box starts at 25 and takes
    // 18, so a cell with just these rows is 47 high. A link row adds 17 + 4 and makes it 68.
    // Rectangles of rows that are not shown stay at their defaults, so callers test the flag
    // before using one.
    Rects rects;
    const double x = frame.minX(), y = frame.minY(), w = frame.width();
    const double top = y + 4, field = fieldHeight(m_controlSize), check = checkHeight(m_controlSize);
    rects.icon = {x + 8, top, 16, 16};
    // The widths are clamped at zero, so a very narrow cell does not get negative rectangles.
    rects.title = {x + 28, top, std::max(0.0, x + w - 4 - (x + 28)), std::ceil(field)};
    // The icon is 16 high and the small title 14, so the taller of the two decides where the next
    // row starts.
    double cursor = std::max(rects.title.maxY(), rects.icon.maxY()) + 4;
    constexpr double left = 12;
    if (shows(ShowsExport)) {
        rects.exportCheck = {left, cursor, checkWidth(platform::localizedString("Include in export"), m_controlSize),
                             check};
        cursor += check + 4;
    }
    if (shows(ShowsReference)) {
        // The button is placed from the right edge and the field takes what is left. With x 0 and
        // width 200 the button starts at 180 and the field runs from 12 to 172.
        rects.browseRef = {x + w - 4 - 16, cursor, 16, 16};
        rects.reference = {left, cursor, std::max(0.0, rects.browseRef.minX() - 8 - left), std::ceil(field)};
        cursor += std::max(field, 16.0) + 4;
    }
    if (shows(ShowsLink)) {
        rects.linkLabel = {left, cursor, 16, 16};
        const double linkX = rects.linkLabel.maxX() + 4;
        // The link ends 8 before the right edge, or 8 before the browse button if there is one.
        // With x 0 and width 200 it starts at 32 and is 160 wide, or 140 beside the button.
        double end = x + w - 8;
        if (shows(ShowsBrowseLink)) {
            rects.browseLink = {x + w - 4 - 16, cursor, 16, 16};
            end = rects.browseLink.minX() - 8;
        }
        rects.link = {linkX, cursor, std::max(0.0, end - linkX), std::ceil(field)};
        cursor += std::ceil(field) + 4;
    }
    if (shows(ShowsAsButton)) {
        rects.asButton = {left, cursor, checkWidth(platform::localizedString("Show as button"), m_controlSize), check};
        cursor += check + 4;
    }
    if (shows(ShowsOpenIn)) {
        rects.openIn = {left, cursor, checkWidth(platform::localizedString("Open link in new window"), m_controlSize),
                        check};
        cursor += check + 4;
    }
    // Callers that only want the size pass no output.
    if (out)
        *out = rects;
    // The height includes the gap after the last row, which serves as the bottom margin.
    return {x, y, w, cursor - y};
}

platform::Size QXReferenceInfoCell::cellSizeForBounds(const Rect& bounds) const {
    // Only the width of the bounds affects the result; their height is not looked at.
    return tileWithFrame(bounds).size;
}

void QXReferenceInfoCell::drawWithFrame(const Rect& frame, platform::View&) const {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    Rects r;
    tileWithFrame(frame, &r);
    // Puts the graphics state back on leaving, so the colours set here do not leak into the next
    // cell.
    platform::Graphics::StateGuard guard(*graphics);
    if (m_newLook) {
        graphics->setFillColor(platform::Color::gray(0.8));
        graphics->fillRect({0, frame.maxY() - 1, frame.width(), 1});
    } else {
        auto path = platform::BezierPath::withRoundedRect(frame.insetBy(0.5, 0.5), 2, 2);
        platform::Color::gray(0.6).setStroke();
        path.stroke();
    }
    if (m_editing) {
        // The backing is grown by 2 on each side, as startEditing does with the editor's frame, so
        // that it lies exactly behind the editor.
        const Rect edited = *m_editing == Field::Title ? r.title : *m_editing == Field::Path ? r.reference : r.link;
        auto path = platform::BezierPath::withRoundedRect(edited.insetBy(-2, -2).insetBy(0.5, 0.5), 4, 4);
        graphics->setFillColor(platform::Color::whiteColor());
        path.fill();
        platform::Color::rgb(0.2, 0.45, 0.9).setStroke();
        path.stroke();
    }
    if (auto icon = platform::Image::named(m_icon))
        icon->drawInRect(r.icon);
    // An empty value is replaced by its placeholder in grey, whatever colour was asked for.
    auto text = [&](const std::string& value, const std::string& placeholder, const Rect& rect,
                    platform::Color colour) {
        platform::TextAttributes attributes;
        attributes.font = platform::FontDescriptor{"", "", m_controlSize == 0 ? 12.0 : 10.0};
        attributes.foregroundColor = value.empty() ? platform::Color::gray(0.6) : colour;
        platform::drawAttributedStringInRect(
            platform::AttributedString(value.empty() ? placeholder : value, attributes), rect);
    };
    // The title starts 18 to the right of the box, the same 18 that checkWidth allows for; change
    // them together.
    auto check = [&](bool on, const std::string& title, const Rect& rect) {
        platform::Color::gray(0.4).setStroke();
        platform::BezierPath box =
            platform::BezierPath::withRoundedRect({rect.minX() + 1, rect.minY() + 2, 12, 12}, 2, 2);
        box.stroke();
        if (on)
            text("\u2713", {}, {rect.minX() + 2, rect.minY(), 14, rect.height()}, platform::Color::blackColor());
        text(title, {}, {rect.minX() + 18, rect.minY(), rect.width() - 18, rect.height()},
             platform::Color::blackColor());
    };
    text(m_title, m_titlePlaceholder, r.title, platform::Color::blackColor());
    if (shows(ShowsExport))
        check(m_export, platform::localizedString("Include in export"), r.exportCheck);
    if (shows(ShowsOpenIn))
        check(m_openIn, platform::localizedString("Open link in new window"), r.openIn);
    if (shows(ShowsAsButton))
        check(m_asButton, platform::localizedString("Show as button"), r.asButton);
    if (shows(ShowsReference)) {
        text(m_path, platform::localizedString("(Path)"), r.reference, platform::Color::blackColor());
        if (auto image = platform::Image::named("object_browse"))
            image->drawInRect(r.browseRef);
    }
    if (shows(ShowsLink)) {
        if (auto image = platform::Image::named(linkImageName()))
            image->drawInRect(r.linkLabel);
        text(m_link, m_linkPlaceholder, r.link, platform::Color::rgb(0, 0, 0.7));
        if (shows(ShowsBrowseLink))
            if (auto image = platform::Image::named("object_browse"))
                image->drawInRect(r.browseLink);
    }
}

// Gives the full path and link, which may be cut off in their fields, and names the link type that
// is otherwise shown only as an icon.
std::vector<std::pair<Rect, std::string>> QXReferenceInfoCell::toolTips(const Rect& frame) const {
    Rects r;
    tileWithFrame(frame, &r);
    std::vector<std::pair<Rect, std::string>> tips;
    if (shows(ShowsReference))
        tips.emplace_back(r.reference, m_path);
    if (shows(ShowsLink))
        tips.emplace_back(r.link, m_link);
    if (shows(ShowsLinkLabel))
        tips.emplace_back(r.linkLabel, linkItemTitle(m_linkItem));
    return tips;
}

// ---- Mouse ----

bool QXReferenceInfoCell::trackMouse(const platform::Event& event, const Rect& frame, platform::View& view) {
    // Lays the cell out again for the same frame, so the areas tested match what was drawn. The
    // tests run in order and the first match wins; true means that the click was used up here.
    Rects r;
    tileWithFrame(frame, &r);
    const bool control = (event.modifierFlags() & platform::ControlKeyMask) != 0;
    // Tested before any position, so the context menu opens anywhere in the cell.
    if (event.type() == platform::EventType::RightMouseDown ||
        (event.type() == platform::EventType::LeftMouseDown && control)) {
        platform::Menu menu;
        auto remove = menu.addItemWithTitle(platform::localizedString("Delete Object"), "deleteObject:");
        menu.addItem(platform::MenuItem::separatorItem());
        auto execute = menu.addItemWithTitle(platform::localizedString("Execute"), "executeObject:");
        auto self = std::static_pointer_cast<QXReferenceInfoCell>(shared_from_this());
        // The cell itself is the menu items' target, through a pointer that shares its ownership.
        remove->setTarget(std::shared_ptr<platform::Responder>(self, static_cast<platform::Responder*>(this)));
        execute->setTarget(std::shared_ptr<platform::Responder>(self, static_cast<platform::Responder*>(this)));
        // Both handlers are in place before the menu opens, since an item can be chosen while it
        // is up.
        setActionHandler("deleteObject:", [this](auto*) { deleteObject(); });
        setActionHandler("executeObject:", [this](auto*) { executeObject(); });
        if (auto* window = view.window())
            platform::Application::shared().popUpMenu(menu, *window, event.locationInWindow());
        return true;
    }
    // Also tested before the fields, so a double click executes the object and does not reach the
    // single click actions below.
    if (event.clickCount() > 1) {
        executeObject();
        return true;
    }
    // The event is in window coordinates and the rectangles are in the view's, so the point is
    // converted before any test.
    const platform::Point p = view.convertPointFromView(event.locationInWindow(), nullptr);
    if (r.title.contains(p)) {
        startEditing(Field::Title);
        return true;
    }
    if (shows(ShowsReference) && r.reference.contains(p))
        return false; // the path is changed through its browse button
    if (shows(ShowsLink) && r.link.contains(p)) {
        // A file or folder link, or a disabled one, leaves the click unused.
        if (!isLinkEnabled() || !m_linkEditable)
            return false;
        startEditing(Field::Link);
        return true;
    }
    if (shows(ShowsExport) && r.exportCheck.contains(p)) {
        // Passes the opposite of the cached state; the node is written, and the cache is then read
        // back from it.
        exportCheck(!m_export);
        return true;
    }
    if (shows(ShowsOpenIn) && r.openIn.contains(p)) {
        openInCheck(!m_openIn);
        return true;
    }
    if (shows(ShowsAsButton) && r.asButton.contains(p)) {
        showAsButtonCheck(!m_asButton);
        return true;
    }
    if (shows(ShowsLinkLabel) && r.linkLabel.contains(p)) {
        platform::Menu menu;
        for (int item = 0; item <= NoLink; ++item) {
            auto entry = menu.addItemWithTitle(linkItemTitle(item));
            // The tag carries the item number, and the range check on the result turns away a menu
            // closed without a choice.
            entry->setTag(item);
        }
        if (auto* window = view.window()) {
            const int64_t chosen = platform::Application::shared().popUpMenu(menu, *window, event.locationInWindow());
            if (chosen >= 0 && chosen <= NoLink)
                linkTypeSelect(int(chosen));
        }
        return true;
    }
    if (shows(ShowsBrowseRef) && r.browseRef.contains(p)) {
        browsePath();
        return true;
    }
    if (shows(ShowsBrowseLink) && r.browseLink.contains(p)) {
        browseURL();
        return true;
    }
    return false;
}

// ---- Editing ----

void QXReferenceInfoCell::startTitleEditing() {
    // Ends an edit that is still open in the list, so that two editors are not up at once.
    if (m_view)
        m_view->endEditing();
    startEditing(Field::Title);
}

void QXReferenceInfoCell::startEditing(Field field) {
    // Set even without a view; the field is then marked as being edited, but no editor appears.
    m_editing = field;
    redraw();
    if (!m_view)
        return;
    Rects r;
    tileWithFrame(m_view->rectOfCell(this), &r);
    const Rect rect = field == Field::Title ? r.title : field == Field::Path ? r.reference : r.link;
    auto editor = platform::TextField::textFieldWithString(field == Field::Title  ? m_title
                                                           : field == Field::Path ? m_path
                                                                                  : m_link);
    editor->setFrame(rect.insetBy(-2, -2));
    auto self = std::static_pointer_cast<QXReferenceInfoCell>(shared_from_this());
    // The handler is stored in the cell, so a strong pointer to the cell would keep it alive for
    // good. The editor is held weakly for the same reason, and the handler does nothing once
    // either is gone.
    std::weak_ptr<QXReferenceInfoCell> weak = self;
    std::weak_ptr<platform::TextField> weakEditor = editor;
    editor->setAction("endRowEditing:");
    editor->setTarget(std::shared_ptr<platform::Responder>(self, static_cast<platform::Responder*>(this)));
    setActionHandler("endRowEditing:", [weak, weakEditor, field](auto*) {
        auto cell = weak.lock();
        auto editor = weakEditor.lock();
        if (!cell || !editor)
            return;
        // The text is read before the editor leaves its view, and the editor goes before the cell
        // is updated. The locked pointer keeps it alive until the handler ends.
        const std::string text = editor->stringValue();
        editor->removeFromSuperview();
        cell->endEditing(field, text);
    });
    m_view->addSubview(editor);
    if (auto* window = m_view->window()) {
        // The window has to be key for the editor to receive typing, so this comes before the
        // focus is set.
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(editor.get());
    }
}

// Handles web and mail links; other subtypes are left untouched, as files and folders are chosen
// in a panel.
void QXReferenceInfoCell::writeLink(QXReferenceNode& target, int32_t subtype, const std::string& input) const {
    std::string text = input;
    if (subtype == QXAttachmentWeb) {
        if (!text.empty() && text.find(':') == std::string::npos)
            text = (text.front() == '/' ? "file://" : "http://") + text;
        auto ref = QXReferenceNode::targetRefWithLocationReference(QXTargetURL, text);
        // The text is tried as typed first and escaped only if that fails, so an address that is
        // already valid is not altered.
        if (!ref && !text.empty()) {
            std::string escaped;
            static const char* hex = "0123456789ABCDEF";
            // The bytes are read as unsigned, which both isalnum and the shift below need for
            // values above 127.
            for (unsigned char c : text) {
                // Keeps letters, digits and the characters that have a role in an address, and
                // writes other bytes as two hex digits: a space, 0x20, becomes "%20". The percent
                // sign is kept, so escapes already in the text are not escaped again.
                if (std::isalnum(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=%", c))
                    escaped += char(c);
                else
                    escaped += '%', escaped += hex[c >> 4], escaped += hex[c & 15];
            }
            ref = QXReferenceNode::targetRefWithLocationReference(QXTargetURL, escaped);
        }
        // Text that cannot be made into a reference leaves the target as it was.
        if (ref)
            target.setTargetRef(*ref);
    } else if (subtype == QXAttachmentMail) {
        if (auto ref = QXReferenceNode::targetRefWithLocationReference(QXTargetMail, text))
            target.setTargetRef(*ref);
    }
}

void QXReferenceInfoCell::endEditing(Field field, const std::string& text) {
    m_editing.reset();
    if (m_node) {
        const bool picture = m_node->type() == QXReferenceAttachment && m_node->subtype() == QXAttachmentPicture;
        switch (field) {
        case Field::Title:
            m_node->setTitle(text);
            break;
        case Field::Path:
            m_node->setFilePath(text);
            break;
        case Field::Link:
            if (picture) {
                // The link text goes to the related reference and is read by that one's subtype,
                // because the picture's own subtype says nothing about the kind of link. Without a
                // related reference the text is dropped.
                if (auto related = m_node->relatedLink())
                    writeLink(*related, related->subtype(), text);
            } else if (m_node->type() == QXReferenceAttachment) {
                writeLink(*m_node, m_node->subtype(), text);
            }
            break;
        }
    }
    // Read back even if nothing was written, so refused input gives way to the node's value.
    updateFromNode();
}

// ---- Check boxes, link type and browsing ----

void QXReferenceInfoCell::exportCheck(bool on) {
    if (m_node)
        m_node->setIncludeInExport(on);
    updateFromNode();
}

void QXReferenceInfoCell::openInCheck(bool on) {
    if (m_node)
        m_node->setHtmlOpenInNewWindow(on);
    updateFromNode();
}

void QXReferenceInfoCell::showAsButtonCheck(bool on) {
    if (m_node)
        m_node->setHtmlShowAsButton(on);
    updateFromNode();
}

void QXReferenceInfoCell::linkTypeSelect(int item) {
    // Indexed by link item, in the same order as the titles; -1 stands for removing the link.
    static const int32_t subtypes[] = {QXAttachmentFile, QXAttachmentFolder, QXAttachmentWeb, QXAttachmentMail, -1};
    if (!m_node || item < 0 || item > NoLink)
        return;
    const int32_t subtype = subtypes[item];
    // Includes attachments whose subtype is None, so a first link can be set here.
    if (m_node->type() == QXReferenceAttachment && isLinkSubtype(m_node->subtype())) {
        if (subtype < 0) {
            // Removing the link clears the target as well, while switching between kinds in the
            // branch below changes the subtype and leaves the target alone.
            m_node->setTargetRef("");
            m_node->setSubtype(QXAttachmentNone);
        } else {
            m_node->setSubtype(subtype);
        }
    } else if (m_node->type() == QXReferenceAttachment && m_node->subtype() == QXAttachmentPicture) {
        // For a picture the old link's target is cleared first, so a link of the new kind does not
        // start with an address of the old one. The picture's own target is not touched.
        if (auto related = m_node->relatedLink())
            related->setTargetRef("");
        if (subtype < 0)
            m_node->setRelatedLink(nullptr);
        else
            m_node->addRelatedLink()->setSubtype(subtype);
    }
    // The new kind can need other rows, so the flags are worked out before the values, and the
    // list is laid out again because the height may have changed.
    adjustToNode();
    updateFromNode();
    if (m_view)
        m_view->setNeedsTile();
}

void QXReferenceInfoCell::browsePath() {
    if (!m_node)
        return;
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    // Opens the panel in the folder of the current file; for other target locations there is no
    // such folder to start from.
    if (m_node->targetLocation() == QXTargetFile)
        panel->setDirectoryURL(std::filesystem::path(textOf(m_node->targetValue())).parent_path().string());
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return;
    m_node->setFilePath(panel->URLs().front());
    // The new path must be set before packing, since packResource takes no path and works on the
    // node as it stands.
    if (auto* document = m_node->documentNode(); document && document->isDocumentPacked())
        m_node->packResource();
    updateFromNode();
}

void QXReferenceInfoCell::browseURL() {
    if (!m_node)
        return;
    // The kind of link decides whether the panel offers folders or files, never both.
    const bool folder = m_linkItem == LinkToFolder;
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(!folder);
    panel->setCanChooseDirectories(folder);
    panel->setAllowsMultipleSelection(false);
    panel->setMessage(platform::localizedString(folder ? "Select Folder" : "Select File"));
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return;
    const std::string path = panel->URLs().front();
    auto* document = m_node->documentNode();
    const bool packed = document && document->isDocumentPacked();
    if (m_node->type() == QXReferenceAttachment && m_node->subtype() == QXAttachmentPicture) {
        // A picture's choice goes to its related reference; setFilePath on the picture itself
        // would replace the image instead of its link.
        if (auto related = m_node->relatedLink()) {
            if (auto ref = QXReferenceNode::targetRefWithLocationReference(QXTargetFile, path))
                related->setTargetRef(*ref);
            if (packed)
                related->packResource();
        }
    } else {
        m_node->setFilePath(path);
        if (packed)
            m_node->packResource();
    }
    updateFromNode();
}

void QXReferenceInfoCell::deleteObject() {
    // The work is done by the list inspector that is the cell's target; with another kind of
    // target, or none, nothing happens.
    auto* list = dynamic_cast<QXObjectListInspector*>(m_target.lock().get());
    if (list && m_node)
        list->deleteObject(m_node);
}

void QXReferenceInfoCell::executeObject() {
    auto* list = dynamic_cast<QXObjectListInspector*>(m_target.lock().get());
    if (list && m_node)
        list->executeObject(m_node);
}

void QXReferenceInfoCell::toggleCollapse() {
    expand();
    if (m_view) {
        // Tiles at once instead of calling setNeedsTile, so that scrollToCell works with the
        // cell's new position.
        m_view->tile();
        m_view->scrollToCell(this);
    }
}
