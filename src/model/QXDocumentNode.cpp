/*
 * Runs the life of the document root: setting up and tearing down, change messages, the undo
 * switch, descriptive properties and the warnings that travel with nodes. A property setter goes
 * through setProperty, which records the old value for undo, stores the new one and sends its key
 * through the broadcaster. The broadcaster is made on demand with the document as an observer,
 * which is how the document drops its branch cache and passes on comment and reference changes.
 * The destructor sets m_deallocating before anything else, since that flag shuts off both the
 * broadcaster and the undo manager while owned nodes are detached.
 */
#include "model/QXDocumentNode.h"

#include "model/QXWarning.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/NSStingUUID.h"
#include "utilities/QXStringPathExtension.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

// The name under which a change is recorded for undo, and the key sent to observers.
struct PropertyInfo {
    const char* undoName;
    const char* key;
};

// Indexed by the Property enum, so the rows must keep its order: Title is 1 and finds
// "_setDocumentTitle". A new property needs its row at the same position as its enumerator. The
// leading underscore marks a name that noteUndoAction does not show.
constexpr PropertyInfo Properties[] = {
    {"_setUserName", "userName"},
    {"_setDocumentTitle", "documentTitle"},
    {"_setDocumentSubject", "documentSubject"},
    {"_setDocumentCompany", "documentCompany"},
    {"_setDocumentManager", "documentManager"},
    {"_setDocumentCategory", "documentCategory"},
    {"_setDocumentKeywords", "documentKeywords"},
    {"_setDocumentComments", "documentComments"},
};

// The account's full name (the first field of its description), else its login name.
std::string fullUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The strings of the entry lie in the local buffer, so they are copied into a std::string
    // before the function returns. A failed call and an account without an entry both fall through
    // to the USER variable.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        std::string gecos = found->pw_gecos ? found->pw_gecos : "";
        // Without a comma, find gives npos and the whole text is kept; "Full Name,Room 5" becomes
        // "Full Name".
        gecos = gecos.substr(0, gecos.find(','));
        if (!gecos.empty())
            return gecos;
        if (found->pw_name)
            return found->pw_name;
    }
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// The last path component without its extension.
std::string baseName(std::string path) {
    // A trailing slash would leave an empty last component: "/docs/plan.ext/" must first become
    // "/docs/plan.ext" to give "plan". A lone "/" is kept and gives an empty name. Only the last
    // extension goes, so "a.b.c" gives "a.b".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return std::filesystem::path(path).stem().string();
}

} // namespace

QXDocumentNode::QXDocumentNode() {
    setDocumentPointer(this);
}

QXDocumentNode::~QXDocumentNode() {
    m_deallocating = true;
    removeTemporaryFiles();
    // The member is used directly because observers() gives null from here on.
    if (m_observers)
        m_observers->removeObserver(this);
    m_pmEngine.reset();
    // The cache holds shared pointers to the branches, so it is released before the collections
    // are detached.
    m_allBranches.reset();
    detachOwnedNodes();
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    setDocumentPointer(nullptr);
}

void QXDocumentNode::detachOwnedNodes() {
    detachBranchCollections();
    detachStyleNodes();
    detachPackageNodes();
    detachProjectNode();
}

std::shared_ptr<QXNode> QXDocumentNode::copy() const {
    platform::assertionFailure("QXDocumentNode cannot be copied");
}

void QXDocumentNode::setParentNode(QXNode* parent) {
    if (parent)
        platform::assertionFailure("parent == nil");
}

std::string QXDocumentNode::generateUniqueId() {
    return ::uniqueId();
}

// Hiding the broadcaster while viewing does not destroy it: one made earlier comes back with its
// observers when viewing ends.
HSBroadcaster* QXDocumentNode::observers() const {
    if (m_deallocating || m_viewing)
        return nullptr;
    if (!m_observers) {
        m_observers = std::make_unique<HSBroadcaster>();
        // weak_from_this is empty until a shared_ptr owns the document. The first call must come
        // after that, or the document is left out of the observers and its own reactions below do
        // not run.
        if (auto self = std::const_pointer_cast<QXNode>(weak_from_this().lock()))
            m_observers->addObserver(self);
    }
    return m_observers.get();
}

// Nothing is registered while observers() gives null.
void QXDocumentNode::addToObservers(const std::shared_ptr<HSObserver>& observer) {
    if (auto* broadcaster = observers())
        broadcaster->addObserver(observer);
}

void QXDocumentNode::removeFromObservers(const HSObserver* observer) {
    if (auto* broadcaster = observers())
        broadcaster->removeObserver(observer);
}

void QXDocumentNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfDocumentNodeDidChangeProperty, this, key);
}

void QXDocumentNode::setLoading(bool loading) {
    m_loading = loading;
    if (m_observers)
        m_observers->setDisabled(loading);
}

// Only a change of the "branches" list can alter the order or membership of the cached list, so
// other properties leave it in place.
void QXDocumentNode::notifiedOfBranchNodeDidChangeProperty(QXBranchNode* /*node*/, const std::string& property) {
    if (property == "branches")
        m_allBranches.reset();
}

// The change is sent again as one of the document, so an observer of document properties hears of
// it without handling comment messages.
void QXDocumentNode::notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& property) {
    if (node && property == "text")
        notifyPropertyChange("textnote");
}

void QXDocumentNode::notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode* node, const std::string& property) {
    if (node && property == "externalPath")
        notifyPropertyChange("externalResource");
}

platform::UndoManager* QXDocumentNode::undoManager() const {
    if (m_deallocating || m_undoDisabled > 0)
        return nullptr;
    return m_undo.get();
}

// Calls are counted, so two disableUndo calls need two of these before undoManager answers again.
// The check comes before the decrement so that the count cannot go below zero.
void QXDocumentNode::enableUndo() {
    if (m_undoDisabled <= 0)
        platform::assertionFailure("_undoDisabled > 0");
    --m_undoDisabled;
}

// A visible name becomes the action name of the group being recorded when that group has none yet; outside any
// group it names the group this pass's change opens. Steps recorded while undoing or redoing keep the replayed
// group's name.
void QXDocumentNode::noteUndoAction(platform::UndoManager& undo, const std::string& name, const QXNode*) {
    if (!undo.isUndoRegistrationEnabled() || undo.isUndoing() || undo.isRedoing())
        return;
    if (name.empty() || name[0] == '_')
        return;
    // Within a group the first visible name wins: "Add" followed by "Move" stays "Add". At level 0
    // a name left from before is replaced.
    if (undo.groupingLevel() == 0 || undo.undoActionName().empty())
        undo.setActionName(name);
}

void QXDocumentNode::setProperty(Property property, std::optional<std::string> value) {
    auto& stored = m_properties[property];
    // Both sides must hold a value to count as equal. Setting an unset property to "" is a change,
    // because the getter then gives "" instead of its default.
    if (stored && value && *stored == *value)
        return;
    // The old value is copied into the step before it is overwritten. It may be unset, in which
    // case undoing brings the default back. The replayed call comes through here again and records
    // the opposite step, which serves redo.
    registerUndo(Properties[property].undoName, this,
                 [property, old = stored](QXDocumentNode& node) { node.setProperty(property, old); });
    stored = std::move(value);
    notifyPropertyChange(Properties[property].key);
}

std::string QXDocumentNode::propertyOr(Property property, const std::string& fallback) const {
    return m_properties[property].value_or(fallback);
}

// The check is written out because propertyOr would need its fallback computed on every call,
// which here means a lookup of the account. An empty stored name counts as set.
std::string QXDocumentNode::userName() const {
    return m_properties[UserName] ? *m_properties[UserName] : fullUserName();
}

void QXDocumentNode::setUserName(const std::string& value) {
    setProperty(UserName, value);
}

std::string QXDocumentNode::documentTitle() const {
    return m_properties[Title] ? *m_properties[Title] : documentName();
}

void QXDocumentNode::setDocumentTitle(const std::string& value) {
    setProperty(Title, value);
}

std::string QXDocumentNode::documentSubject() const {
    return propertyOr(Subject, {});
}

void QXDocumentNode::setDocumentSubject(const std::string& value) {
    setProperty(Subject, value);
}

std::string QXDocumentNode::documentCompany() const {
    return propertyOr(Company, {});
}

void QXDocumentNode::setDocumentCompany(const std::string& value) {
    setProperty(Company, value);
}

std::string QXDocumentNode::documentManager() const {
    return propertyOr(Manager, {});
}

void QXDocumentNode::setDocumentManager(const std::string& value) {
    setProperty(Manager, value);
}

std::string QXDocumentNode::documentCategory() const {
    return propertyOr(Category, {});
}

void QXDocumentNode::setDocumentCategory(const std::string& value) {
    setProperty(Category, value);
}

std::string QXDocumentNode::documentKeywords() const {
    return propertyOr(Keywords, {});
}

void QXDocumentNode::setDocumentKeywords(const std::string& value) {
    setProperty(Keywords, value);
}

std::string QXDocumentNode::documentComments() const {
    return propertyOr(Comments, {});
}

void QXDocumentNode::setDocumentComments(const std::string& value) {
    setProperty(Comments, value);
}

// A path that yields no base name, such as "/", is treated like no path at all.
std::string QXDocumentNode::documentName() const {
    if (!m_workingPath.empty())
        if (std::string name = baseName(m_workingPath); !name.empty())
            return name;
    return stringByReplacingLineEndingsWithSpace(firstRootBranchTitle());
}

// The file's date is read once and kept; later calls do not look at the file again until
// setModificationDate is given an empty value. The current time is not kept, so a file that
// appears later can still supply its date.
platform::Date QXDocumentNode::modificationDate() const {
    if (m_modificationDate)
        return *m_modificationDate;
    if (!m_workingPath.empty())
        if (auto attributes = platform::FileManager::defaultManager().attributesOfItem(m_workingPath)) {
            m_modificationDate = attributes->modificationDate;
            return *m_modificationDate;
        }
    return platform::Date::now();
}

// The counter is shared by all documents and starts at 1, which leaves 0 to mean that no tag was
// given yet. The first two documents that ask get 1 and 2.
int64_t QXDocumentNode::spellDocumentTag() const {
    static std::atomic<int64_t> nextTag{1};
    if (m_spellDocumentTag == 0)
        m_spellDocumentTag = nextTag++;
    return m_spellDocumentTag;
}

void QXDocumentNode::addNode(QXNode* node) {
    std::vector<std::shared_ptr<QXWarning>> warnings;
    // The node's list is emptied before its warnings are added to the document, so each is held in
    // one place only.
    if (node->m_extras)
        warnings = std::exchange(node->m_extras->warnings, {});
    for (const auto& warning : warnings)
        addWarning(warning);
    if (node->isBranch())
        m_allBranches.reset();
}

void QXDocumentNode::removeNode(QXNode* node) {
    std::vector<std::shared_ptr<QXWarning>> handedBack;
    // The test also collects what it removes, which works because std::erase_if asks it once for
    // each element. The warnings are handed back after the filtering, so nothing that addWarning
    // does can disturb the list while it is walked.
    std::erase_if(extras().warnings, [&](const auto& warning) {
        if (!warning->isOwnedBy(node))
            return false;
        handedBack.push_back(warning);
        return true;
    });
    for (const auto& warning : handedBack)
        node->addWarning(warning);
    if (node->isBranch())
        m_allBranches.reset();
}

// The node is going away, so its warnings are dropped and not handed back as in removeNode. The
// members are used directly: nothing is made just to be searched, and the registrations also go
// while observers() gives null.
void QXDocumentNode::forgetNode(QXNode* node) {
    if (m_extras)
        std::erase_if(m_extras->warnings, [node](const auto& warning) { return warning->isOwnedBy(node); });
    if (m_observers) {
        m_observers->removeObserver(node);
        m_observers->removeAnyObserversWithTarget(node);
    }
}
