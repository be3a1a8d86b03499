// The cells of a canvas as assistive applications see them: layout items of their document view.
#include "canvas/QXLayoutCell.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXConnectionCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXSelection.h"
#include "canvas/QXTextCell.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/View.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

using platform::AccessibilityElement;
using platform::AccessibilityValue;

namespace {

const char* const AccessibilityTable = "Accessibility";

// Turns the type's mangled name into the one in the source, such as 12QXBranchCell into
// QXBranchCell. The demangler allocates the name with malloc, hence the free, which also accepts
// the null it returns on failure; the raw name is the fallback.
std::string demangledClassName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    std::free(name);
    return result;
}

} // namespace

// The keys have to match the class names exactly, since they are compared with the demangled type
// name. Renaming a class without its entry here leaves its cells with an empty role.
const std::map<std::string, std::string>& QXLayoutCell::allCellRoles() {
    static const std::map<std::string, std::string> roles{
        {"QXBranchCell", "QXBranch"},
        {"QXBranchGroupCell", "QXBoundary"},
        {"QXTextCell", "QXText"},
        {"QXPictureCell", "QXPicture"},
        {"QXConnectionCell", "QXConnection"},
        {"QXIconsCell", "QXIcons"},
        {"QXSelectionCell", "QXSelection"},
        {"QXGanttTaskBarCell", "QXTask"},
        {"QXGanttTaskRelationCell", "QXTaskRelation"},
        {"QXGanttTierCell", "QXTier"},
        {"QXGanttTierHolderCell", "QXTierHolder"},
    };
    return roles;
}

// The values are English keys looked up in the Accessibility table, not the final text. No class
// above maps to QXAttachments or QXComment, so those two serve cells whose role is set through
// m_accessibilityCellRole.
const std::map<std::string, std::string>& QXLayoutCell::allRoleTitles() {
    static const std::map<std::string, std::string> titles{
        {"QXBranch", "branch"},
        {"QXBoundary", "boundary"},
        {"QXText", "text"},
        {"QXPicture", "picture"},
        {"QXConnection", "connection"},
        {"QXIcons", "icons"},
        {"QXSelection", "selection"},
        {"QXTask", "task bar"},
        {"QXTaskRelation", "task relation"},
        {"QXTier", "gantt tier"},
        {"QXTierHolder", "gantt tier holder"},
        {"QXAttachments", "attachments"},
        {"QXComment", "comments"},
    };
    return titles;
}

// A role set on the cell wins over the one derived from its class. typeid gives the most derived
// class, so a subclass doesn't inherit the role of its base and needs its own entry.
std::string QXLayoutCell::accessibilityCellRole() const {
    if (m_accessibilityCellRole)
        return *m_accessibilityCellRole;
    const auto& roles = allCellRoles();
    auto found = roles.find(demangledClassName(typeid(*this)));
    return found == roles.end() ? std::string() : found->second;
}

std::string QXLayoutCell::accessibilityRoleTitle() {
    const auto& titles = allRoleTitles();
    auto found = titles.find(accessibilityCellRole());
    return found == titles.end() ? std::string() : platform::localizedString(found->second, AccessibilityTable);
}

platform::View* QXLayoutCell::accessibilityDocumentView() const {
    // The context knows its view by another interface, so this casts across to View and gives null
    // if the owner isn't one.
    return m_context ? dynamic_cast<platform::View*>(m_context->view()) : nullptr;
}

platform::Rect QXLayoutCell::accessibilityScreenFrame() {
    platform::View* view = accessibilityDocumentView();
    if (!view || !m_context)
        return {};
    // Goes in two steps, from the cell's space to the canvas and from the view to the screen.
    // Without a view the frame is empty, and position and size are then answered from that empty
    // rectangle.
    return view->convertRectToScreen(m_context->convertRectFromCell(bounds(), this));
}

std::vector<std::string> QXLayoutCell::accessibilityAttributeNames() {
    static const std::vector<std::string> names{
        platform::AccessibilityRoleAttribute,     platform::AccessibilityRoleDescriptionAttribute,
        platform::AccessibilityFocusedAttribute,  platform::AccessibilitySelectedAttribute,
        platform::AccessibilityParentAttribute,   platform::AccessibilityWindowAttribute,
        platform::AccessibilityTopLevelUIElementAttribute, platform::AccessibilityPositionAttribute,
        platform::AccessibilitySizeAttribute};
    return names;
}

AccessibilityValue QXLayoutCell::accessibilityAttributeValue(const std::string& attribute) {
    using namespace platform;
    if (attribute == AccessibilityRoleAttribute)
        return AccessibilityLayoutItemRole;
    if (attribute == AccessibilityTitleAttribute) {
        auto title = accessibilityCellTitle();
        // A missing title becomes an empty value, which differs from a title that is an empty
        // string.
        return title ? AccessibilityValue(*title) : AccessibilityValue();
    }
    if (attribute == AccessibilityRoleDescriptionAttribute)
        return AccessibilityRoleDescription(accessibilityRoleTitle());
    if (attribute == AccessibilityFocusedAttribute)
        return AccessibilityApplicationFocusedUIElement() == this;
    if (attribute == AccessibilitySelectedAttribute)
        return isSelected();
    // From here on the answers may need the view, which is null when the cell has no context or
    // its owner is no View.
    View* view = accessibilityDocumentView();
    // The parent is looked for from the document view, not from the parent cell, so cells nested
    // in each other still report the view's side as their parent.
    if (attribute == AccessibilityParentAttribute)
        return AccessibilityUnignoredAncestor(view);
    // A cell has no window of its own and passes on what the view answers.
    if (attribute == AccessibilityWindowAttribute || attribute == AccessibilityTopLevelUIElementAttribute)
        return view ? view->accessibilityAttributeValue(attribute) : AccessibilityValue();
    if (attribute == AccessibilityPositionAttribute)
        return accessibilityScreenFrame().origin;
    if (attribute == AccessibilitySizeAttribute)
        return accessibilityScreenFrame().size;
    if (attribute == AccessibilityChildrenAttribute || attribute == AccessibilityVisibleChildrenAttribute) {
        auto cells = subCells();
        return AccessibilityUnignoredChildren(AccessibilityElementList(cells.begin(), cells.end()));
    }
    // Selected cells are reported by their own selected attribute; no cell lists them as children.
    if (attribute == AccessibilitySelectedChildrenAttribute)
        return AccessibilityElementList{};
    return {};
}

bool QXLayoutCell::accessibilityIsAttributeSettable(const std::string& attribute) {
    return attribute == platform::AccessibilityFocusedAttribute || attribute == platform::AccessibilitySelectedAttribute;
}

namespace {

// Selects the cell's branch alone, unless the cell is already selected or shows no branch.
void selectBranchAlone(QXLayoutCell& cell) {
    // Leaving an already selected cell alone keeps a selection of several branches from shrinking
    // to this one. The cast also fails for a null node, so cells without a node are left out as
    // well.
    if (!cell.context() || cell.isSelected() || !dynamic_cast<QXBranchNode*>(cell.node()))
        return;
    cell.context()->setSelection(QXSelection::selectionWithNode(cell.nodePtr()));
}

} // namespace

void QXLayoutCell::accessibilitySetValueForAttribute(const AccessibilityValue&, const std::string& attribute) {
    // The value passed in isn't looked at: setting the focus attribute selects the branch, and
    // other attributes are ignored.
    if (attribute == platform::AccessibilityFocusedAttribute)
        selectBranchAlone(*this);
}

std::vector<std::string> QXLayoutCell::accessibilityActionNames() {
    return {platform::AccessibilityPressAction};
}

std::string QXLayoutCell::accessibilityActionDescription(const std::string& action) {
    if (action == platform::AccessibilityPressAction)
        return platform::localizedString("Select");
    return "Unsupported action";
}

void QXLayoutCell::accessibilityPerformAction(const std::string& action) {
    // Pressing has the same effect as setting the focus, so both ways leave the same selection.
    if (action == platform::AccessibilityPressAction)
        selectBranchAlone(*this);
}

size_t QXLayoutCell::accessibilityArrayAttributeCount(const std::string& attribute) {
    if (attribute == platform::AccessibilityChildrenAttribute || attribute == platform::AccessibilityHandlesAttribute)
        return accessibilityChildElements().size();
    return AccessibilityElement::accessibilityArrayAttributeCount(attribute);
}

// Compares addresses among the direct sub-cells, so a deeper descendant gives -1 just like a
// stranger.
int64_t QXLayoutCell::accessibilityIndexOfChild(const AccessibilityElement* child) {
    const auto cells = subCells();
    auto found = std::find(cells.begin(), cells.end(), child);
    return found == cells.end() ? -1 : int64_t(found - cells.begin());
}

// The point isn't used and no sub-cell is searched: the answer is this cell or, if it is ignored,
// an ancestor that isn't.
AccessibilityElement* QXLayoutCell::accessibilityHitTest(platform::Point) {
    return platform::AccessibilityUnignoredAncestor(this);
}

AccessibilityElement* QXLayoutCell::accessibilityFocusedUIElement() {
    return platform::AccessibilityUnignoredAncestor(this);
}

// --- The cells of a map

std::optional<std::string> QXBranchCell::accessibilityCellTitle() {
    auto* branch = dynamic_cast<QXBranchNode*>(node());
    // A node of another kind gives an empty string rather than no title.
    return branch ? branch->title() : std::string();
}

std::string QXBranchCell::accessibilityRoleTitle() {
    auto* branch = dynamic_cast<QXBranchNode*>(node());
    // A cell whose node isn't a branch gets level 0 and is therefore described as the root.
    const int64_t level = branch ? branch->level() : 0;
    if (level == 0)
        return platform::localizedString("Root branch", AccessibilityTable);
    if (level == 1)
        return platform::localizedString("Main branch", AccessibilityTable);
    std::string text = platform::localizedString("%i level branch", AccessibilityTable);
    // The number goes in after translation, so a translation may put the placeholder anywhere;
    // level 3 reads "3 level branch" in English. A translation without the placeholder is returned
    // as it is.
    const size_t at = text.find("%i");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(level));
    return text;
}

bool QXBranchGroupCell::isAccessibilityCellActive() {
    // A group is active just while its style shows a boundary; without a style it isn't.
    return style() && style()->boundaryShow();
}

std::optional<std::string> QXBranchGroupCell::accessibilityCellTitle() {
    auto* branch = dynamic_cast<QXBranchNode*>(node());
    // Joins role and title, so a group of a branch titled Plan reads "boundary, Plan" in English.
    return accessibilityRoleTitle() + ", " + (branch ? branch->title() : std::string());
}

std::optional<std::string> QXTextCell::accessibilityCellTitle() {
    if (auto* comment = dynamic_cast<QXCommentNode*>(node()))
        return comment->title();
    // Text other than a comment's has no title of its own, and the title attribute then gets an
    // empty value.
    return std::nullopt;
}

std::optional<std::string> QXPictureCell::accessibilityCellTitle() {
    auto* picture = dynamic_cast<QXPictureNode*>(node());
    // As for branches, the fallback is an empty string, so the title attribute still holds a
    // value.
    return picture ? picture->title() : std::string();
}

std::optional<std::string> QXConnectionCell::accessibilityCellTitle() {
    auto* connection = dynamic_cast<QXConnectionNode*>(node());
    return connection ? connection->title() : std::string();
}
