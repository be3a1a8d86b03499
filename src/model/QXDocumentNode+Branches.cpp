/*
 * Manages the nodes a document holds directly: root branches, floating pictures, floating comments
 * and icon items, with the lookups, icon names and counts built on them. Each undoable edit stores
 * the old list, and undo hands it to the list's setter, which records the way back in turn.
 * Setting a node's parent can lead back to detachChildNode(), which erases from these same lists,
 * so edits work with copies and in a fixed order. m_allBranches caches the flattened tree until it
 * is reset, and services() gives nodes access to the package.
 */
#include "model/QXDocumentNode.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentIconsStorage.h"
#include "model/QXDocumentServices.h"
#include "model/QXMediaLibraryGlue.h"
#include "model/QXIconNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "model/QXProjectGlue.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/graphics/Image.h"
#include "platform/text/TextUtilities.h"
#include "utilities/ICO.h"
#include "utilities/NSStingUUID.h"

#include <algorithm>
#include <iterator>

namespace {

// Compares addresses, so an equal copy of a node does not count as being in the list.
template <class List> bool contains(const List& list, const QXNode* node) {
    return std::any_of(list.begin(), list.end(), [node](const auto& item) { return item.get() == node; });
}

// The generic list setter: the old list is the undo step; nodes that leave lose their parent, nodes that come
// get the document.
template <class Node>
void replaceList(QXDocumentNode& document, std::vector<std::shared_ptr<Node>>& list,
                 const std::vector<std::shared_ptr<Node>>& value, const char* undoName, const char* key,
                 void (QXDocumentNode::*setter)(const std::vector<std::shared_ptr<Node>>&)) {
    // Setting a list to itself or to an equal one records no step and announces nothing.
    if (&list == &value || QXNode::isEqualNodeList(list, value))
        return;
    // The copy serves as undo step and as the list to walk, because detaching a node may erase it
    // from the live list during the loop.
    auto old = list;
    document.registerUndo(undoName, &document, [old, setter](QXDocumentNode& node) { (node.*setter)(old); });
    // Nodes in both lists keep their parent and are not detached in between. Going from A, B to B,
    // C takes the parent from A, gives it to C and leaves B alone; undo sets A, B again.
    for (const auto& node : old)
        if (!contains(value, node.get()))
            node->setParentNode(nullptr);
    for (const auto& node : value)
        if (!contains(old, node.get()))
            node->setParentNode(&document);
    // Assigned after the loops, so it also overrides whatever detaching erased from the list, and
    // observers told next see the final state.
    list = value;
    document.notifyPropertyChange(key);
}

// Adds with the old list as the undo step.
template <class Node>
void appendToList(QXDocumentNode& document, std::vector<std::shared_ptr<Node>>& list, const std::shared_ptr<Node>& node,
                  const char* undoName, const char* key,
                  void (QXDocumentNode::*setter)(const std::vector<std::shared_ptr<Node>>&)) {
    if (!node)
        return;
    // The old list is captured before the node joins it; captured later, undo would put the node
    // back in.
    document.registerUndo(undoName, &document, [old = list, setter](QXDocumentNode& doc) { (doc.*setter)(old); });
    node->setParentNode(&document);
    list.push_back(node);
    document.notifyPropertyChange(key);
}

template <class Node>
void removeFromList(QXDocumentNode& document, std::vector<std::shared_ptr<Node>>& list,
                    const std::shared_ptr<Node>& node, const char* undoName, const char* key,
                    void (QXDocumentNode::*setter)(const std::vector<std::shared_ptr<Node>>&)) {
    if (!node)
        return;
    // Captured before the parent is cleared, since that may already take the node out of the list.
    // The erase below then finds nothing, which does no harm.
    document.registerUndo(undoName, &document, [old = list, setter](QXDocumentNode& doc) { (doc.*setter)(old); });
    node->setParentNode(nullptr);
    std::erase_if(list, [&node](const auto& item) { return item == node; });
    document.notifyPropertyChange(key);
}

// Gives an empty pointer of the list's own element type when no identifier matches, and the first
// match when several do.
template <class List> auto firstWithId(const List& list, const std::string& identifier) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& node) { return node->storedId() == identifier; });
    return it == list.end() ? typename List::value_type() : *it;
}

} // namespace

// One instance, made at the first call, is shared by all callers, so nothing that belongs to a
// single document may be kept in it.
QXDocumentServices& QXDocumentNode::neutralServices() {
    static QXDocumentServices neutral;
    return neutral;
}

namespace {

// The services a document provides itself: its package entries and its additional folders. The project,
// the media library and the icon storage answer neutrally until they install services of their own.
class QXPackageServices final : public QXDocumentServices {
public:
    // Holds a plain reference to the document that keeps this object in m_services, so it must not
    // be used after the document is gone.
    explicit QXPackageServices(QXDocumentNode& document) : m_document(document) {}

    std::optional<platform::Data> dataNamed(const std::string& name) const override {
        return m_document.dataNamed(name);
    }
    bool hasDataNamed(const std::string& name) const override { return m_document.hasDataNamed(name); }
    uint64_t keptEntriesStamp() const override { return m_document.keptEntriesStamp(); }
    void setDataNamed(const platform::Data& data, const std::string& name) override {
        m_document.setDataNamed(data, name);
    }
    void removeDataNamed(const std::string& name) override { m_document.removeDataNamed(name); }
    std::string addAdditionalFolderForFilePathRefId(const std::string& path, const std::string& refId) override {
        return m_document.addAdditionalFolderForFilePathRefId(path, refId);
    }
    void removeAdditionalFolderForReferenceId(const std::string& refId) override {
        m_document.removeAdditionalFolderForReferenceId(refId);
    }
    // An unknown item and an item without a file both answer nothing, so a caller never gets an
    // empty path.
    std::optional<std::string> mediaItemFilePath(const std::string& identifier) const override {
        auto item = QXMediaLibraryGlue::installed().itemForId(identifier);
        if (!item || item->filePath.empty())
            return std::nullopt;
        return item->filePath;
    }

private:
    QXDocumentNode& m_document;
};

} // namespace

// Made on first use, and only when no services are set yet. The const_cast is needed because the
// services can write package entries, while nodes may ask for them through a const document.
QXDocumentServices& QXDocumentNode::services() const {
    if (!m_services)
        m_services = std::make_shared<QXPackageServices>(const_cast<QXDocumentNode&>(*this));
    return *m_services;
}

std::string QXDocumentNode::firstRootBranchTitle() const {
    return m_branches.empty() ? std::string() : m_branches.front()->storedTitle();
}

// Walks copies: clearing a parent may lead to detachChildNode(), and erasing from the list being
// walked would invalidate the loop. No undo step is recorded here.
void QXDocumentNode::detachBranchCollections() {
    for (const auto& branch : std::vector(m_branches))
        branch->setParentNode(nullptr);
    for (const auto& picture : std::vector(m_pictures))
        picture->setParentNode(nullptr);
    for (const auto& comment : std::vector(m_comments))
        comment->setParentNode(nullptr);
    for (const auto& item : std::vector(m_iconItems))
        item->setParentNode(nullptr);
}

// Takes the child out of whichever list holds it, without undo or announcement; that is left to
// the edit that caused the detach. Task resources are compared through the project glue, which
// knows the node behind a resource. The flattened tree is dropped only when a branch leaves.
void QXDocumentNode::detachChildNode(QXNode* child) {
    auto drop = [child](auto& list) { std::erase_if(list, [child](const auto& item) { return item.get() == child; }); };
    drop(m_branches);
    drop(m_pictures);
    drop(m_comments);
    drop(m_iconItems);
    std::erase_if(m_taskResources, [child](const auto& resource) {
        return QXProjectGlue::installed().taskResourceAsNode(resource) == child;
    });
    if (child && child->isBranch())
        m_allBranches.reset();
}

// --- Root branches ---

void QXDocumentNode::setBranches(const std::vector<std::shared_ptr<QXBranchNode>>& branches) {
    if (&branches == &m_branches || isEqualNodeList(branches, m_branches))
        return;
    // Needed as a copy for the loop and for the undo step, since detaching a branch can change
    // m_branches.
    auto old = m_branches;
    for (const auto& branch : old)
        if (!contains(branches, branch.get()))
            branch->setParentNode(nullptr);
    registerUndo("_setRootBranches", this, [old](QXDocumentNode& document) { document.setBranches(old); });
    m_branches = branches;
    // The cache is reset before the parents are set, so code that runs from setParentNode() and
    // asks for allBranches() gets the new tree. Unlike replaceList(), this sets the parent of all
    // the new roots, including those that stayed.
    m_allBranches.reset();
    for (const auto& branch : branches)
        branch->setParentNode(this);
    notifyPropertyChange("rootBranches");
}

// Adds a root without an undo step and without remembering sides, unlike addRootBranch(), but
// still drops the flattened tree and announces the change.
void QXDocumentNode::appendReadBranch(const std::shared_ptr<QXBranchNode>& branch) {
    m_branches.push_back(branch);
    m_allBranches.reset();
    branch->setParentNode(this);
    notifyPropertyChange("rootBranches");
}

// A branch that becomes a root has its main branches dealt to the sides by the next layout, without undo: the
// sides they have now are given back when the change is undone.
static void rememberSidesOfRoot(QXDocumentNode& document, QXBranchNode& root) {
    // Static, so the undo step below can use the key long after this function has returned,
    // without capturing it.
    static const std::string key = "branch.layout.type";
    auto layout = document.layoutForName("mindmap");
    // Without main branches or a "mindmap" layout there are no sides to remember, and no step is
    // recorded.
    if (root.branches().empty() || !layout)
        return;
    auto sheet = layout->styleSheet();
    std::vector<std::pair<std::shared_ptr<QXStyleNode>, std::optional<QXStyleValue>>> sides;
    for (const auto& node : root.branches()) {
        auto style = sheet->styleForNode(node.get());
        // Only the style's own value is taken, by copy, because the layout will change the
        // original. A style without one is remembered as such, so undo hands back "no value"
        // instead of fixing a side that was never set.
        const QXStyleValue* own = style->_attribute(key);
        sides.emplace_back(style, own ? std::optional<QXStyleValue>(*own) : std::nullopt);
    }
    document.registerUndo("_sides", &document, [sides](QXDocumentNode&) {
        for (const auto& [style, value] : sides)
            style->setValueForAttribute(value, key);
    });
}

void QXDocumentNode::addRootBranch(const std::shared_ptr<QXBranchNode>& branch) {
    if (!branch)
        return;
    registerUndo("_addBranches", this, [old = m_branches](QXDocumentNode& document) { document.setBranches(old); });
    m_branches.push_back(branch);
    branch->setParentNode(this);
    // The sides are remembered before the change is announced, since an observer could start the
    // layout that deals them anew.
    rememberSidesOfRoot(*this, *branch);
    notifyPropertyChange("rootBranches");
}

void QXDocumentNode::insertRootBranchAtIndex(const std::shared_ptr<QXBranchNode>& branch, int64_t index) {
    // A branch that is already a root is refused, so it cannot be listed twice; so is an index
    // below -1.
    if (!branch || contains(m_branches, branch.get()) || index < -1)
        return;
    registerUndo("_addBranches", this, [old = m_branches](QXDocumentNode& document) { document.setBranches(old); });
    // Here -1 means the end, and an index past the end is pulled back to it. With three roots, -1
    // and 5 both become 3, the position after the last one, while 0 to 3 are used as given.
    if (index == -1 || index > static_cast<int64_t>(m_branches.size()))
        index = static_cast<int64_t>(m_branches.size());
    m_branches.insert(m_branches.begin() + index, branch);
    branch->setParentNode(this);
    rememberSidesOfRoot(*this, *branch);
    notifyPropertyChange("rootBranches");
}

void QXDocumentNode::removeRootBranch(const std::shared_ptr<QXBranchNode>& branch) {
    if (!branch || !contains(m_branches, branch.get()))
        return;
    // The copy is taken while the branch is still listed. Clearing the parent may already remove
    // it, and a step recorded from the live list would then bring nothing back.
    auto old = m_branches;
    branch->setParentNode(nullptr);
    registerUndo("_removeBranches", this, [old](QXDocumentNode& document) { document.setBranches(old); });
    std::erase(m_branches, branch);
    notifyPropertyChange("rootBranches");
}

// --- Floating pictures, comments and icon items ---

void QXDocumentNode::setPictures(const std::vector<std::shared_ptr<QXPictureNode>>& pictures) {
    replaceList(*this, m_pictures, pictures, "_setPictures", "pictures", &QXDocumentNode::setPictures);
}

void QXDocumentNode::addPicture(const std::shared_ptr<QXPictureNode>& picture) {
    appendToList(*this, m_pictures, picture, "_addPicture", "pictures", &QXDocumentNode::setPictures);
}

void QXDocumentNode::removePicture(const std::shared_ptr<QXPictureNode>& picture) {
    removeFromList(*this, m_pictures, picture, "_removePicture", "pictures", &QXDocumentNode::setPictures);
}

void QXDocumentNode::setComments(const std::vector<std::shared_ptr<QXCommentNode>>& comments) {
    replaceList(*this, m_comments, comments, "_setComments", "comments", &QXDocumentNode::setComments);
}

void QXDocumentNode::addComment(const std::shared_ptr<QXCommentNode>& comment) {
    if (!comment)
        return;
    registerUndo("_addComment", this, [old = m_comments](QXDocumentNode& document) { document.setComments(old); });
    // A floating comment is made plain whatever it was before, and this happens before it joins
    // the document. That extra step is why appendToList() is not used.
    comment->setPlainText(true);
    comment->setParentNode(this);
    m_comments.push_back(comment);
    notifyPropertyChange("comments");
}

void QXDocumentNode::removeComment(const std::shared_ptr<QXCommentNode>& comment) {
    removeFromList(*this, m_comments, comment, "_removeComment", "comments", &QXDocumentNode::setComments);
}

void QXDocumentNode::setIconItems(const std::vector<std::shared_ptr<QXIconNode>>& items) {
    replaceList(*this, m_iconItems, items, "_iconItems", "iconItems", &QXDocumentNode::setIconItems);
}

void QXDocumentNode::addIconItem(const std::shared_ptr<QXIconNode>& item) {
    appendToList(*this, m_iconItems, item, "_addIconItems", "iconItems", &QXDocumentNode::setIconItems);
}

void QXDocumentNode::removeIconItem(const std::shared_ptr<QXIconNode>& item) {
    removeFromList(*this, m_iconItems, item, "_removeIconItems", "iconItems", &QXDocumentNode::setIconItems);
}

// Nodes that are neither a picture nor a comment are ignored without notice, here and in
// removeFloatingNode().
void QXDocumentNode::addFloatingNode(const std::shared_ptr<QXNode>& node) {
    if (auto picture = std::dynamic_pointer_cast<QXPictureNode>(node))
        addPicture(picture);
    else if (auto comment = std::dynamic_pointer_cast<QXCommentNode>(node))
        addComment(comment);
}

void QXDocumentNode::removeFloatingNode(const std::shared_ptr<QXNode>& node) {
    if (auto picture = std::dynamic_pointer_cast<QXPictureNode>(node))
        removePicture(picture);
    else if (auto comment = std::dynamic_pointer_cast<QXCommentNode>(node))
        removeComment(comment);
}

// --- Lookups ---

std::shared_ptr<QXNode> QXDocumentNode::nodeForId(const std::string& identifier) {
    if (identifier.empty())
        return nullptr;
    if (storedId() == identifier)
        return shared_from_this();
    for (const auto& branch : m_branches)
        if (auto node = branch->nodeForId(identifier))
            return node;
    if (auto picture = pictureForId(identifier))
        return picture;
    if (auto comment = commentForId(identifier))
        return comment;
    for (const auto& [name, layout] : m_layouts)
        if (layout->storedId() == identifier)
            return layout;
    return nullptr;
}

std::shared_ptr<QXBranchNode> QXDocumentNode::branchForId(const std::string& identifier) const {
    for (const auto& branch : m_branches)
        if (auto found = branch->branchForId(identifier))
            return found;
    return nullptr;
}

std::shared_ptr<QXPictureNode> QXDocumentNode::pictureForId(const std::string& identifier) const {
    return firstWithId(m_pictures, identifier);
}

std::shared_ptr<QXCommentNode> QXDocumentNode::commentForId(const std::string& identifier) const {
    return firstWithId(m_comments, identifier);
}

// The identifier is the icon's name, as addIconNameImageDataTypeInfo() sets it, which lets the
// icon storage look up items by name.
std::shared_ptr<QXIconNode> QXDocumentNode::iconItemForId(const std::string& identifier) const {
    return firstWithId(m_iconItems, identifier);
}

void QXDocumentNode::removeIconItemForId(const std::string& identifier) {
    if (auto item = iconItemForId(identifier))
        removeIconItem(item);
}

// Each root is followed by its subbranches before the next root comes: with root A, its subbranch
// A1 and root B the list is A, A1, B. The reference points into the cache, so a caller that
// changes the tree while walking it must take a copy first.
const std::vector<std::shared_ptr<QXBranchNode>>& QXDocumentNode::allBranches() {
    if (!m_allBranches) {
        m_allBranches.emplace();
        for (const auto& branch : m_branches) {
            m_allBranches->push_back(branch);
            std::ranges::move(branch->allSubbranches(), std::back_inserter(*m_allBranches));
        }
    }
    return *m_allBranches;
}

// Entries count from 1, and 0 means the branch is not in the document. In the list A, A1, B,
// branch B has entry 3; branchAtEntry() turns 3 back into B and answers null for 0 and 4.
int64_t QXDocumentNode::entryForBranch(const QXBranchNode* branch) {
    const auto& branches = allBranches();
    auto it =
        std::find_if(branches.begin(), branches.end(), [branch](const auto& item) { return item.get() == branch; });
    return it == branches.end() ? 0 : (it - branches.begin()) + 1;
}

std::shared_ptr<QXBranchNode> QXDocumentNode::branchAtEntry(int64_t entry) {
    const auto& branches = allBranches();
    if (entry < 1 || entry > static_cast<int64_t>(branches.size()))
        return nullptr;
    return branches[entry - 1];
}

// Compares the resolved target by address. A null node therefore collects the pictures whose
// target does not resolve, and commentsLinkedTo() works the same way.
std::vector<std::shared_ptr<QXPictureNode>> QXDocumentNode::picturesLinkedTo(const QXNode* node) const {
    std::vector<std::shared_ptr<QXPictureNode>> result;
    for (const auto& picture : m_pictures)
        if (picture->floatingTargetNode() == node)
            result.push_back(picture);
    return result;
}

std::vector<std::shared_ptr<QXCommentNode>> QXDocumentNode::commentsLinkedTo(const QXNode* node) const {
    std::vector<std::shared_ptr<QXCommentNode>> result;
    for (const auto& comment : m_comments)
        if (comment->floatingTargetNode() == node)
            result.push_back(comment);
    return result;
}

std::vector<std::shared_ptr<QXNode>> QXDocumentNode::nodesLinkedTo(const QXNode* node) const {
    std::vector<std::shared_ptr<QXNode>> result;
    for (const auto& picture : picturesLinkedTo(node))
        result.push_back(picture);
    for (const auto& comment : commentsLinkedTo(node))
        result.push_back(comment);
    return result;
}

// --- Icons ---

std::vector<std::string> QXDocumentNode::allIcons() {
    std::vector<std::string> icons;
    for (const auto& branch : allBranches())
        for (const auto& name : branch->icons())
            if (std::find(icons.begin(), icons.end(), name) == icons.end())
                icons.push_back(name);
    return icons;
}

// The storage points back at the document without owning it, so whoever keeps the shared pointer
// must not use it after the document is gone.
std::shared_ptr<QXDocumentIconsStorage> QXDocumentNode::iconStorage() {
    if (!m_documentIconStorage)
        m_documentIconStorage = std::make_shared<QXDocumentIconsStorage>(this);
    return m_documentIconStorage;
}

std::shared_ptr<QXIconNode> QXDocumentNode::addIconNameImageDataTypeInfo(const std::string& name,
                                                                         const platform::Data& data,
                                                                         const std::string& type) {
    if (name.empty() || data.empty() || type.empty())
        return nullptr;
    platform::Data bytes = data;
    std::string extension = type;
    const auto supported = supportedIconTypes();
    // A type outside the supported ones is converted when the platform can read the image. If
    // reading or converting fails, the original bytes are kept under the original type.
    if (std::find(supported.begin(), supported.end(), platform::lowercaseString(type)) == supported.end())
        if (auto image = platform::Image::withData(data))
            if (auto converted = ICORepresentation(*image); !converted.empty()) {
                bytes = converted;
                // The extension has to match the converted bytes, so the last type in
                // supportedIconTypes() must be the one ICORepresentation() writes. Changing that
                // order would mislabel converted icons.
                extension = supported.back();
            }
    // A fresh name never collides with an entry of the package.
    const std::string entry = "Resources/" + bracketedUUID() + "." + extension;
    // The image is stored before the item is added, so an observer of "iconItems" can already read
    // it.
    services().setDataNamed(bytes, entry);
    auto item = std::make_shared<QXIconNode>();
    item->setUniqueId(name);
    item->setTargetRef(*QXReferenceNode::targetRefWithLocationReference(QXTargetLocal, entry));
    addIconItem(item);
    return item;
}

// --- Statistics ---

int64_t QXDocumentNode::countOfBranches() const {
    return static_cast<int64_t>(const_cast<QXDocumentNode*>(this)->allBranches().size());
}

namespace {

// Takes the count as a member pointer, so the three totals share one rule for what belongs to the
// document; the call still reaches each node's own override. Comments tied to some other node are
// not added here. Branches of 3 and 4 words, a free comment of 5 and a comment of 2 tied to a
// branch give 3 + 4 + 5 = 12.
int64_t documentCount(QXDocumentNode& document, int64_t (QXNode::*count)() const) {
    int64_t total = 0;
    for (const auto& branch : document.allBranches())
        total += ((*branch).*count)();
    // Free comments: tied to the document itself, or to nothing that resolves.
    for (const auto& comment : document.comments())
        if (QXNode* target = comment->floatingTargetNode(); !target || target == &document)
            total += ((*comment).*count)();
    return total;
}

} // namespace

int64_t QXDocumentNode::countOfWords() const {
    // The const_cast is there because walking the branches may fill the m_allBranches cache;
    // counting can also load the text of a rich note.
    return documentCount(*const_cast<QXDocumentNode*>(this), &QXNode::countOfWords);
}

int64_t QXDocumentNode::countOfChars() const {
    return documentCount(*const_cast<QXDocumentNode*>(this), &QXNode::countOfChars);
}

int64_t QXDocumentNode::countOfCharsNoSpaces() const {
    return documentCount(*const_cast<QXDocumentNode*>(this), &QXNode::countOfCharsNoSpaces);
}
