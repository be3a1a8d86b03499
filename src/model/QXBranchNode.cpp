/*
 * Keeps one branch of the outline tree with its parts (picture, comment, notes, connections,
 * attachments, resources, icons, task) and takes it through copying, XML reading and writing,
 * editing, and joining or leaving a document. Edits to the lists register their inverse for undo,
 * change the member, fix the parent link of what moved and notify observers by property name.
 * Parent links carry the level: a new parent removes the branch from its former owner, then the
 * levels below are recomputed. Whole-subtree work runs from explicit work lists instead of
 * recursion, and copying and reading share thread-local state so that nested calls handle a single
 * branch. A detached branch keeps its styles, icon items and linked floating nodes so that a later
 * attach can give them back.
 */
#include "model/QXBranchNode.h"

#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXDocumentServices.h"
#include "model/QXIconNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXNodeProperty.h"
#include "model/QXPictureNode.h"
#include "model/QXProjectGlue.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "model/QXToolActivation.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"
#include "utilities/Statistic.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

// The cast relies on copy() returning a node of the same kind as its source. Entries must not be
// null, and the copies still need a parent, which adoptAll gives them.
template <class T> std::vector<std::shared_ptr<T>> copies(const std::vector<std::shared_ptr<T>>& nodes) {
    std::vector<std::shared_ptr<T>> result;
    result.reserve(nodes.size());
    for (const auto& node : nodes)
        result.push_back(std::static_pointer_cast<T>(node->copy()));
    return result;
}

// A null part stays null in the copy, so optional parts need no test by the caller.
template <class T> std::shared_ptr<T> copyOf(const std::shared_ptr<T>& node) {
    return node ? std::static_pointer_cast<T>(node->copy()) : nullptr;
}

// Changes the children's parent links and leaves putting the nodes into a list of the parent to
// the caller.
template <class T> void adoptAll(const std::vector<std::shared_ptr<T>>& nodes, QXNode* parent) {
    for (const auto& node : nodes)
        node->setParentNode(parent);
}

// Compares addresses, so two nodes with the same identifier or content remain distinct. A node
// that is absent gives end().
template <class List> auto findNode(const List& list, const QXNode* node) {
    return std::find_if(list.begin(), list.end(), [node](const auto& item) { return item.get() == node; });
}

// The answer tells whether the node was found, so callers can chain several lists with || and stop
// at the one that held it. Erasing drops the list's ownership, which frees the node if nobody else
// holds it.
template <class List> bool eraseNode(List& list, const QXNode* node) {
    auto it = findNode(list, node);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

template <class List> void attachAll(const List& list, QXDocumentNode* document) {
    for (const auto& node : list)
        node->attachToDocumentNode(document);
}

template <class List> void detachAll(const List& list) {
    for (const auto& node : list)
        node->detachFromDocumentNode();
}

// Visits `root` and every branch below it in outline order, without recursion (branches may nest deeply), until
// `visit` answers true; answers whether it did.
template <class Visit> bool visitOutline(const QXBranchNode& root, Visit&& visit) {
    // The visitor receives branches it may change, so the constness of the root is dropped here.
    // The methods that call this are non-const themselves.
    std::vector<QXBranchNode*> pending{const_cast<QXBranchNode*>(&root)};
    while (!pending.empty()) {
        QXBranchNode* branch = pending.back();
        pending.pop_back();
        if (visit(*branch))
            return true;
        // Children go on the stack in reverse, so the first one is popped first: a root holding A
        // and B, with A1 under A, is visited as root, A, A1, B. The list is read after the visit,
        // so changes the visitor made to it are seen.
        for (auto child = branch->branches().rbegin(); child != branch->branches().rend(); ++child)
            pending.push_back(child->get());
    }
    return false;
}

// Set while a subtree is copied: the copy constructor then leaves the subbranches to the copy's work list.
thread_local bool copyingSubtree = false;

// A 32-bit signed sum, as levels below a detached branch count on.
int64_t levelBelow(int64_t level) {
    // The addition is done unsigned because signed overflow is undefined: 2147483647 becomes
    // -2147483648, while a plain level such as 2 becomes 3.
    return static_cast<int32_t>(static_cast<uint32_t>(level) + 1u);
}

} // namespace

QXBranchNode::QXBranchNode() = default;

// Parts are copied deeply, icons as plain names. The direct parts have no link to the new branch
// yet; copy() adds it through adoptCopiedChildren once the object is complete. The level and
// m_linkedFrom are not taken over: the level follows from the parent the copy gets later.
QXBranchNode::QXBranchNode(const QXBranchNode& other)
    : QXNode(other), m_title(other.m_title), m_includeInExport(other.m_includeInExport),
      m_picture(copyOf(other.m_picture)), m_comment(copyOf(other.m_comment)), m_textnotes(copies(other.m_textnotes)),
      m_connections(copies(other.m_connections)), m_attachments(copies(other.m_attachments)), m_icons(other.m_icons),
      m_branches(copiedSubbranches(other)), m_beginDate(other.m_beginDate), m_endDate(other.m_endDate),
      m_endDate2(other.m_endDate2), m_complete(other.m_complete), m_priority(other.m_priority),
      m_resources(copies(other.m_resources)) {
    if (other.m_taskElement)
        m_taskElement = other.m_taskElement.copy().asElement();
    if (other.m_task)
        m_task = other.m_task->copy();
    // An attached source collects its icon items from its document, a detached one answers from
    // the base class. The copy needs them in its saved data, where attachOwnPartsToDocumentNode
    // looks for icons a new document lacks.
    if (auto resources = other.dependedResources(); !resources.empty())
        savedData() = deepCopySavedData(resources);
    // While attached, the document knows which floating nodes point at the branch; afterwards the
    // list noted during detaching is used. Since m_linkedFrom stays unset, a fresh copy does not
    // count as returning to the map of its source.
    if (QXDocumentNode* document = other.documentNode())
        m_linkedNodes = copies(document->nodesLinkedTo(&other));
    else
        m_linkedNodes = copies(other.m_linkedNodes);
    setStyleAttributes(QXReferenceNode::styleAttributesOf(other));
}

// The constructor brings the whole subtree for the outermost copy. When copiedSubbranches calls
// this for a branch below, m_branches arrives empty and just that branch's own parts are adopted
// here.
std::shared_ptr<QXNode> QXBranchNode::copy() const {
    auto node = std::make_shared<QXBranchNode>(*this);
    node->adoptCopiedChildren();
    return node;
}

// Returns copies of the direct subbranches with everything below them filled in. For a nested call
// the answer is empty, because the outermost call does the filling.
std::vector<std::shared_ptr<QXBranchNode>> QXBranchNode::copiedSubbranches(const QXBranchNode& other) {
    // Each branch below is copied without its subbranches, which join its copy from a work list, so a deep
    // subtree is copied without recursion.
    if (copyingSubtree)
        return {};
    // The flag must be set before the first nested copy() below, or each of those would start
    // copying its own subtree recursively.
    copyingSubtree = true;
    // Resetting from a destructor also covers an exception during the copy. A flag left set would
    // make later copies on this thread lose their subbranches.
    struct Reset {
        ~Reset() { copyingSubtree = false; }
    } reset;
    std::vector<std::shared_ptr<QXBranchNode>> result;
    for (const auto& branch : other.m_branches)
        result.push_back(std::static_pointer_cast<QXBranchNode>(branch->copy()));
    // Pairs a source with its copy by raw pointer. The pointers stay good while the vectors grow,
    // because the branches live behind shared pointers and do not move.
    std::vector<std::pair<const QXBranchNode*, QXBranchNode*>> pending;
    for (size_t i = 0; i < result.size(); ++i)
        pending.emplace_back(other.m_branches[i].get(), result[i].get());
    while (!pending.empty()) {
        auto [source, copy] = pending.back();
        pending.pop_back();
        for (const auto& branch : source->m_branches) {
            copy->m_branches.push_back(std::static_pointer_cast<QXBranchNode>(branch->copy()));
            pending.emplace_back(branch.get(), copy->m_branches.back().get());
        }
        // A list is adopted before the lists below it are made, so the levels stay one apart and a
        // later level change runs down the whole copy. The top list is left to
        // adoptCopiedChildren.
        adoptAll(copy->m_branches, copy);
    }
    return result;
}

QXBranchNode::~QXBranchNode() {
    // Subbranches that only this branch holds are released from a work list: a deep chain of owners would
    // otherwise be freed recursively.
    std::vector<std::shared_ptr<QXBranchNode>> pending = std::move(m_branches);
    while (!pending.empty()) {
        std::shared_ptr<QXBranchNode> branch = std::move(pending.back());
        pending.pop_back();
        // A count of one means the work list is the last owner, so the branch dies at the end of
        // this pass. Its children are taken out first, which leaves its own destructor nothing to
        // descend into. A branch held elsewhere, for example by an undo step, keeps its subtree.
        if (branch.use_count() == 1)
            std::ranges::move(std::exchange(branch->m_branches, {}), std::back_inserter(pending));
    }
}

// Covers the parts the branch owns. The copied m_linkedNodes are left out, because they are
// floating nodes that belong to a document and are placed when the branch is attached.
void QXBranchNode::adoptCopiedChildren() {
    if (m_picture)
        m_picture->setParentNode(this);
    if (m_comment)
        m_comment->setParentNode(this);
    adoptAll(m_textnotes, this);
    adoptAll(m_connections, this);
    adoptAll(m_attachments, this);
    adoptAll(m_branches, this);
    adoptAll(m_resources, this);
    if (m_task)
        m_task->setParentNode(this);
}

// A missing attribute gives an empty date silently. Text that cannot be read also gives an empty
// date but adds a warning, so one bad date does not stop the read of the branch.
std::optional<HSDateTime> QXBranchNode::readDate(const platform::XMLElement& element, const std::string& name) {
    auto text = element.attributeValue(name);
    if (!text)
        return std::nullopt;
    std::optional<HSDateTime> date;
    try {
        date = HSDateTime::dateWithString(*text);
    } catch (const platform::Exception&) {
        date.reset();
    }
    // Reached with an empty date whether the parser threw or returned nothing, so both kinds of
    // failure give the same warning.
    if (!date)
        warningInfo(
            QXWarningMessage("Unreadable Date") + ": " +
            platform::format(QXWarningMessage("The date \"%s\" of \"%s\" cannot be read and is left out.").c_str(),
                             text->c_str(), name.c_str()));
    return date;
}

namespace {

// The subbranches still to be read, each made and listed under its parent, with its element.
using PendingBranchReads = QXBranchNode::PendingBranchReads;
// Non-null while a read is running on this thread; it points to a local list of the outermost
// call, and a null value is how that call recognises itself.
thread_local PendingBranchReads* pendingBranchReads = nullptr;
// Set through ConsumingReads; makes the read loop empty the elements of subbranches it is done
// with.
thread_local bool consumingReads = false;

} // namespace

// Remembering the former value lets these scopes nest: leaving an inner one keeps the outer one in
// force.
QXBranchNode::ConsumingReads::ConsumingReads() : m_previous(consumingReads) {
    consumingReads = true;
}

QXBranchNode::ConsumingReads::~ConsumingReads() {
    consumingReads = m_previous;
}

// Works in two modes. With no list in place it is the outermost call, which sets one up and drains
// it; otherwise it reads one branch and queues that branch's subbranches for the outermost call.
bool QXBranchNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    // The outermost read reads the subbranches of the whole subtree from a work list, in document order,
    // without recursion: branches may nest deeply.
    if (pendingBranchReads) {
        // Collected apart from the shared list, so a branch that fails to read leaves none of its
        // subbranches waiting there.
        PendingBranchReads below;
        if (!readOwnFromXMLElement(parent, element, error, below))
            return false;
        // The shared list is used from its back, hence the reversed order. With B waiting below A,
        // reading A appends A2 and then A1, so the order of reading is A, A1, A2, B.
        pendingBranchReads->insert(pendingBranchReads->end(), std::make_move_iterator(below.rbegin()),
                                   std::make_move_iterator(below.rend()));
        return true;
    }
    PendingBranchReads pending;
    // Must be set before the call below, which is the same method and now takes the nested mode
    // for the root of the read.
    pendingBranchReads = &pending;
    // Clears the pointer on every way out, including an exception; it would otherwise refer to a
    // list that is gone.
    struct Reset {
        ~Reset() { pendingBranchReads = nullptr; }
    } reset;
    if (!readFromXMLElement(parent, element, error))
        return false;
    // Stands in when the caller wants no error, because the loop needs one to tell a failure from
    // a branch that is merely left out.
    platform::Error localError;
    platform::Error* childError = error ? error : &localError;
    while (!pending.empty()) {
        // The entry is moved out before it is popped, since reading the branch appends to the same
        // vector and may move its storage.
        auto [branch, owner, child] = std::move(pending.back());
        pending.pop_back();
        if (branch->readFromXMLElement(owner, child, childError)) {
            // What the branch has taken over is dropped from its element, while the "branch"
            // children stay because their entries still wait in the list.
            if (consumingReads)
                child.removeChildrenExceptElementsNamed("branch");
            continue;
        }
        // An error with a domain ends the whole read. Without one, just this branch is taken out
        // of its owner's list and the loop goes on with the rest.
        if (!childError->domain.empty())
            return false;
        // Left out, as a branch that cannot be read without an error is.
        eraseNode(owner->m_branches, branch.get());
    }
    return true;
}

// Reads the attributes and parts of this branch, but makes its subbranches as empty objects and
// hands them out through `below` with their elements. The parent must have its level already,
// which holds for queued branches because an owner is read before what is below it.
bool QXBranchNode::readOwnFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error,
                                         PendingBranchReads& below) {
    platform::Error localError;
    platform::Error* childError = error ? error : &localError;
    // The level is computed here rather than by the parent change, which would announce it.
    m_level = parent && parent->isBranch() ? levelBelow(static_cast<QXBranchNode*>(parent)->m_level) : 0;
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    // The children read below, each of a kind known here, found in one pass over them; each kind is read in
    // document order.
    enum Kind : uint8_t { Branch, Title, Note, Icon, Task, Resource, Comment, Picture, Connection, Reference, Other };
    // The order must match the enum above, because the index of a name is cast to its Kind: "note"
    // stands at 2, the value of Note. A new kind goes before Other in both places.
    constexpr std::string_view KindNames[] = {"branch",       "title",   "note",    "icon",       "task",
                                              "taskresource", "comment", "picture", "connection", "reference"};
    std::vector<platform::XMLElement> children = element.childElements();
    // Up to 32 children are classified in an array on the stack, which saves an allocation for
    // ordinary branches. With 40 children the vector gets 40 entries and is used instead.
    constexpr size_t InlineKinds = 32;
    Kind inlineKinds[InlineKinds];
    std::vector<Kind> moreKinds(children.size() > InlineKinds ? children.size() : 0);
    // An empty vector means the inline array is in use. Just the first children.size() entries are
    // filled and read; the rest of the array stays uninitialized.
    Kind* const kinds = moreKinds.empty() ? inlineKinds : moreKinds.data();
    for (size_t i = 0; i < children.size(); ++i) {
        const std::string name = children[i].name();
        // An unknown name keeps this value and is passed over by all the reading below.
        kinds[i] = Other;
        for (uint8_t kind = 0; kind < Other; ++kind)
            if (name == KindNames[kind]) {
                kinds[i] = static_cast<Kind>(kind);
                break;
            }
    }
    // When a part that may occur once is repeated, the last one in the document wins. Without a
    // match the answer is an empty element, which tests false in the conditions below.
    const auto last = [&](Kind kind) {
        for (size_t i = children.size(); i-- > 0;)
            if (kinds[i] == kind)
                return children[i];
        return platform::XMLElement();
    };
    // A title element wins over a title attribute. With neither, the title stays empty and
    // titleRef fills in the default when it is asked for.
    if (auto title = last(Title))
        m_title = title.stringValue();
    else
        m_title = element.attributeValue("title").value_or(std::string());
    m_beginDate = readDate(element, "start");
    m_endDate = readDate(element, "end");
    m_endDate2 = readDate(element, "end2");
    // The attribute counts just below another branch; a root is taken as exported whatever its
    // element says. The writer keeps the same rule.
    m_includeInExport =
        parent && parent->isBranch() && m_level > 0 ? boolValueForAttributeValue(element, "export", true) : true;
    // Unlike the lists further down, a picture or comment that cannot be made ends the read of
    // this branch even if no error was set. The loop of the outermost read then decides between
    // failing and leaving the branch out.
    if (auto picture = last(Picture)) {
        m_picture = QXPictureNode::withParentXMLElement(this, picture, childError);
        if (!m_picture)
            return false;
    }
    if (auto comment = last(Comment)) {
        m_comment = QXCommentNode::withParentXMLElement(this, comment, childError);
        if (!m_comment)
            return false;
    }
    // The fallbacks 0 and 500 here and on the next line are the values the writer leaves out, so
    // both sides must change together.
    m_complete = integerAttributeInRange(element, "percentcomplete", 0, 100).value_or(0);
    m_priority = integerAttributeInRange(element, "priority", 0, 1000).value_or(500);
    if (auto task = last(Task)) {
        // Without a project part that handles tasks, the element is kept as a copy so that writing
        // can put it back. With one, a null task is accepted as long as no error came with it.
        auto& glue = QXProjectGlue::installed();
        if (!glue.handlesTasks())
            m_taskElement = task.copy().asElement();
        else if (!(m_task = glue.readTask(this, task, childError)) && !childError->domain.empty())
            return false;
    }

    // Appends the nodes of one kind in document order. A null node without an error is skipped;
    // one with an error ends the read of the branch.
    auto readList = [&](Kind kind, auto read, auto& list) {
        for (size_t i = 0; i < children.size(); ++i) {
            if (kinds[i] != kind)
                continue;
            auto node = read(this, children[i], childError);
            if (node)
                list.push_back(node);
            else if (!childError->domain.empty())
                return false;
        }
        return true;
    };
    if (!readList(Resource, &QXReferenceNode::withParentXMLElement, m_resources) ||
        !readList(Note, &QXCommentNode::withParentXMLElement, m_textnotes) ||
        !readList(Connection, &QXConnectionNode::withParentXMLElement, m_connections) ||
        !readList(Reference, &QXReferenceNode::withParentXMLElement, m_attachments))
        return false;
    const size_t branchCount = static_cast<size_t>(std::count(kinds, kinds + children.size(), Branch));
    m_branches.reserve(m_branches.size() + branchCount);
    below.reserve(below.size() + branchCount);
    for (size_t i = 0; i < children.size(); ++i) {
        if (kinds[i] != Branch)
            continue;
        // The empty branch is listed right away, which fixes its place among its siblings before
        // its content is read. It is erased again if that read leaves it out.
        m_branches.push_back(std::make_shared<QXBranchNode>());
        // The element can be moved away because the loop over icons that follows touches entries
        // of kind Icon alone.
        below.emplace_back(m_branches.back(), this, std::move(children[i]));
    }

    // A branch read without a document still needs services to ask, so the neutral ones step in.
    // An icon name without a synonym is kept as it stands, and an icon element without a name is
    // skipped.
    auto& services = documentNode() ? documentNode()->services() : QXDocumentNode::neutralServices();
    for (size_t i = 0; i < children.size(); ++i)
        if (kinds[i] == Icon)
            if (auto name = children[i].attributeValue("name"))
                m_icons.push_back(services.iconSynonymForName(*name).value_or(*name));
    // Uses shared_from_this, so a branch must be held by a shared pointer while it is read.
    observeParts(true);
    return true;
}

// The name applies to the outermost element; branches below get an empty one, which becomes
// "branch". For a root holding A and B the calls are: start root, start A, end A, start B, end B,
// end root.
void QXBranchNode::writeXMLElement(platform::XMLWriter& writer, const std::string& name) const {
    // The subtree is written from a stack of open branches, without recursion: branches may nest deeply.
    writeOwnXMLElementStart(writer, name);
    std::vector<std::pair<const QXBranchNode*, size_t>> open{{this, 0}};
    while (!open.empty()) {
        // Bound by reference so that the advance of `next` stays in the stack entry. Neither name
        // may be used after the emplace_back below, which can move the stack's storage.
        auto& [branch, next] = open.back();
        // All subbranches are out, so the element opened by writeOwnXMLElementStart is closed
        // here.
        if (next == branch->m_branches.size()) {
            writer.endElement();
            open.pop_back();
            continue;
        }
        const auto& siblings = branch->m_branches;
        const QXBranchNode* child = siblings[next++].get();
        // A large tree is far from the processor's caches: the next sibling's title and identifier, and the
        // fields of the one after it, are fetched while this branch is written.
        if (next < siblings.size()) {
            siblings[next]->prefetchStrings();
            if (next + 1 < siblings.size())
                siblings[next + 1]->prefetchFields();
        }
        child->writeOwnXMLElementStart(writer, {});
        open.emplace_back(child, 0);
    }
}

// These are hints to the processor and change nothing in the output. Several members are named
// because the object spans more than one cache line. The identifier needs storedId() to return a
// reference, as its address is taken.
void QXBranchNode::prefetchFields() const {
    __builtin_prefetch(this);
    __builtin_prefetch(&storedId());
    __builtin_prefetch(&m_title);
    __builtin_prefetch(&m_textnotes);
    __builtin_prefetch(&m_branches);
    __builtin_prefetch(&m_complete);
    __builtin_prefetch(&m_resources);
}

// Asking a string for its data reads the branch object itself, which is why prefetchFields is run
// for a sibling one step earlier than this.
void QXBranchNode::prefetchStrings() const {
    // Both ends: a title or identifier of a few dozen bytes often spans two cache lines.
    __builtin_prefetch(m_title.data());
    __builtin_prefetch(m_title.data() + m_title.size());
    __builtin_prefetch(storedId().data());
    __builtin_prefetch(storedId().data() + storedId().size());
}

// Leaves the element open for the subbranches; the caller has to end it.
void QXBranchNode::writeOwnXMLElementStart(platform::XMLWriter& writer, const std::string& name) const {
    // Names made once: a large map writes them for every branch.
    static const std::string BranchName = "branch", LevelName = "level", ExportName = "export",
                             TitleName = "title";
    writer.startElement(name.empty() ? BranchName : name);
    writeIdentifier(writer);
    setIntegerValueForAttribute(writer, m_level, LevelName);
    // A branch at a level below 1 is written as exported whatever its flag says, in line with how
    // the flag is read.
    setBoolValueForAttribute(writer, m_level < 1 || m_includeInExport, ExportName);
    if (m_beginDate)
        setStringValueForAttribute(writer, m_beginDate->stringRepresentation(), "start");
    if (m_endDate)
        setStringValueForAttribute(writer, m_endDate->stringRepresentation(), "end");
    if (m_endDate2)
        setStringValueForAttribute(writer, m_endDate2->stringRepresentation(), "end2");
    // Values equal to the reader's fallbacks are omitted: no "percentcomplete" means 0 and no
    // "priority" means 500.
    if (m_complete != 0)
        setIntegerValueForAttribute(writer, m_complete, "percentcomplete");
    if (m_priority != 500)
        setIntegerValueForAttribute(writer, m_priority, "priority");
    if (!m_title.empty())
        writeTextElement(writer, TitleName, m_title);
    if (m_comment)
        m_comment->writeXMLElement(writer, "comment");
    for (const auto& icon : m_icons) {
        writer.startElement("icon");
        setStringValueForAttribute(writer, icon, "name");
        writer.endElement();
    }
    if (m_picture)
        m_picture->writeXMLElement(writer, "picture");
    for (const auto& note : m_textnotes) {
        note->uniqueId();
        note->writeXMLElement(writer, "note");
    }
    for (const auto& connection : m_connections) {
        connection->uniqueId();
        connection->writeXMLElement(writer, "connection");
    }
    for (const auto& attachment : m_attachments)
        attachment->writeXMLElement(writer, "reference");
    for (const auto& resource : m_resources)
        resource->writeXMLElement(writer, "taskresource");
    // With a document its services decide whether tasks are written; without one they are written.
    // Reading fills either the kept element or m_task, so a task that was read is written once.
    if (m_taskElement && (!documentNode() || documentNode()->services().writesTasks()))
        writer.addElement(m_taskElement);
    if (m_task && (!documentNode() || documentNode()->services().writesTasks()))
        m_task->writeXMLElement(writer, "task");
}

// Without observers there is no broadcaster and the change passes silently.
void QXBranchNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfBranchNodeDidChangeProperty, this, key);
}

// --- Subbranches ---

bool QXBranchNode::insertBranchAtIndex(const std::shared_ptr<QXBranchNode>& node, int64_t index) {
    PLATFORM_PARAMETER_ASSERT(node);
    // A branch under itself or one of its descendants would make a cycle; one already here would be listed twice.
    if (node.get() == this || isSubbranchOf(node.get()) || node->parentNode() == this)
        return false;
    // The undo step keeps the list as it was before the change. It is applied through setBranches,
    // which registers a step in turn and so provides the redo.
    registerUndo("_insertBranch", this, [old = m_branches](QXBranchNode& branch) { branch.setBranches(old); });
    // A negative index or one past the end appends: with 3 subbranches, both -1 and 7 become 3.
    if (index < 0 || index > static_cast<int64_t>(m_branches.size()))
        index = static_cast<int64_t>(m_branches.size());
    m_branches.insert(m_branches.begin() + index, node);
    // If the branch still has another parent, this call takes it out of that parent's list through
    // removeBranch, so a move needs no separate removal.
    node->setParentNode(this);
    invalidateLeftRightAssignments();
    notifyPropertyChange("branches");
    return true;
}

// The branch must be in this list; the check covers a caller passing one that belongs elsewhere.
void QXBranchNode::removeBranch(const std::shared_ptr<QXBranchNode>& node) {
    if (findNode(m_branches, node.get()) == m_branches.end())
        platform::assertionFailure("Invalid parameter not satisfying: index != NSNotFound");
    // Taken before the parent link is cleared, so undo gets the complete list whatever that call
    // does to m_branches. It also keeps the branch alive to the end of the method.
    auto old = m_branches;
    node->setParentNode(nullptr);
    registerUndo("_removeBranch", this, [old](QXBranchNode& branch) { branch.setBranches(old); });
    eraseNode(m_branches, node.get());
    invalidateLeftRightAssignments();
    notifyPropertyChange("branches");
}

// newIndex counts places in the list before the move and names the entry the branch lands in front
// of. Parent and level stay the same, so neither is updated.
void QXBranchNode::moveBranchAtIndexToIndex(int64_t oldIndex, int64_t newIndex) {
    const auto count = static_cast<int64_t>(m_branches.size());
    if (!(oldIndex >= 0 && oldIndex < count))
        platform::assertionFailure("Invalid parameter not satisfying: oldIndex >= 0 && oldIndex < [_branches count]");
    if (oldIndex == newIndex)
        return;
    // Out of range means the end: in A, B, C, D, moving index 0 to 9 takes 4 as the target and
    // gives B, C, D, A.
    if (newIndex < 0 || newIndex >= count)
        newIndex = count;
    registerUndo("_moveBranch", this, [old = m_branches](QXBranchNode& branch) { branch.setBranches(old); });
    auto node = m_branches[oldIndex];
    m_branches.erase(m_branches.begin() + oldIndex);
    // Taking the branch out shifts the later entries down by one, so a target behind the old place
    // is reduced. Moving 0 to 2 in A, B, C, D inserts at 1 and gives B, A, C, D; moving 3 to 1
    // gives A, D, B, C.
    m_branches.insert(m_branches.begin() + (oldIndex < newIndex ? newIndex - 1 : newIndex), node);
    notifyPropertyChange("branches");
}

// Replaces the whole list and serves as the undo of inserting, removing and moving. An equal list
// changes nothing and registers no step. The sides of the mind map are not reset here, because
// undo restores them through their own step.
void QXBranchNode::setBranches(const std::vector<std::shared_ptr<QXBranchNode>>& branches) {
    if (isEqualNodeList(branches, m_branches))
        return;
    auto old = m_branches;
    // Branches that leave lose their parent before the new list is in place; those in both lists
    // keep theirs.
    for (const auto& node : old)
        if (findNode(branches, node.get()) == branches.end())
            node->setParentNode(nullptr);
    registerUndo("_setBranches", this, [old](QXBranchNode& branch) { branch.setBranches(old); });
    m_branches = branches;
    for (const auto& node : branches)
        node->setParentNode(this);
    notifyPropertyChange("branches");
}

// Registers no undo and does not look for cycles or duplicates, so the caller must pass a branch
// that is not yet in this tree.
void QXBranchNode::appendReadBranch(const std::shared_ptr<QXBranchNode>& branch) {
    m_branches.push_back(branch);
    branch->setParentNode(this);
    notifyPropertyChange("branches");
}

// The mind map deals its main branches to the sides again after a change of them: the sides go back to none here
// and the next layout deals them, without undo. The sides of before are given back when the change is undone, so
// undoing an insertion restores the map as it was.
void QXBranchNode::invalidateLeftRightAssignments() {
    // Sides matter for the direct subbranches of a root, so other levels return early, as does a
    // branch without a document or without subbranches.
    QXDocumentNode* document = documentNode();
    if (m_level != 0 || m_branches.empty() || !document)
        return;
    // Static, so the undo closure below can use it after this call has returned.
    static const std::string key = "branch.layout.type";
    platform::UndoManager* undo = document->undoManager();
    // Registration is switched off just if it was on, which keeps the calls balanced when a caller
    // has already disabled it.
    const bool disable = undo && undo->isUndoRegistrationEnabled();
    if (disable)
        undo->disableUndoRegistration();
    auto sheet = document->layoutForName("mindmap")->styleSheet();
    std::vector<std::pair<std::shared_ptr<QXStyleNode>, std::optional<QXStyleValue>>> sides;
    for (const auto& node : m_branches) {
        auto style = sheet->styleForNode(node.get());
        const QXStyleValue* own = style->_attribute(key);
        // An empty value records that the branch had no side of its own, so undo can restore that
        // state instead of writing a 0. The styles are held by shared pointer and outlive the
        // change.
        sides.emplace_back(style, own ? std::optional<QXStyleValue>(*own) : std::nullopt);
        style->setBranchLayoutType(0);
    }
    if (disable)
        undo->enableUndoRegistration();
    // Comes after registration is enabled again; while it was off, this step would not be
    // recorded.
    registerUndo("_sides", this, [sides](QXBranchNode&) {
        for (const auto& [style, value] : sides)
            style->setValueForAttribute(value, key);
    });
}

// --- Navigation ---

QXBranchNode* QXBranchNode::parentBranch() const {
    QXNode* parent = parentNode();
    return parent && parent->isBranch() ? static_cast<QXBranchNode*>(parent) : nullptr;
}

// Counts among the subbranches of a parent branch or among the root branches of a document. The
// answer is -1 without such a parent or when the branch is not in its parent's list.
int64_t QXBranchNode::siblingIndex() const {
    QXNode* parent = parentNode();
    const std::vector<std::shared_ptr<QXBranchNode>>* siblings = nullptr;
    if (parent && parent->isBranch())
        siblings = &static_cast<QXBranchNode*>(parent)->m_branches;
    else if (parent && parent->isDocument())
        siblings = &static_cast<QXDocumentNode*>(parent)->rootBranches();
    if (!siblings)
        return -1;
    auto it = findNode(*siblings, this);
    return it == siblings->end() ? -1 : it - siblings->begin();
}

// A branch without a parent branch is its own root, whether or not it belongs to a document.
QXBranchNode* QXBranchNode::rootBranch() {
    QXBranchNode* branch = this;
    while (QXBranchNode* parent = branch->parentBranch())
        branch = parent;
    return branch;
}

// A branch is not its own subbranch, and a null argument gives false. insertBranchAtIndex relies
// on this to refuse cycles.
bool QXBranchNode::isSubbranchOf(const QXBranchNode* branch) const {
    for (QXBranchNode* parent = parentBranch(); parent; parent = parent->parentBranch())
        if (parent == branch)
            return true;
    return false;
}

std::shared_ptr<QXBranchNode> QXBranchNode::firstSubbranch() const {
    return m_branches.empty() ? nullptr : m_branches.front();
}

std::shared_ptr<QXBranchNode> QXBranchNode::lastSubbranch() const {
    return m_branches.empty() ? nullptr : m_branches.back();
}

// Root branches have no parent branch and so get null here, even if the document holds several of
// them.
std::shared_ptr<QXBranchNode> QXBranchNode::nextSubling() const {
    QXBranchNode* parent = parentBranch();
    if (!parent)
        return nullptr;
    // The test for end() has to come first, because the second condition advances the iterator.
    auto it = findNode(parent->m_branches, this);
    if (it == parent->m_branches.end() || ++it == parent->m_branches.end())
        return nullptr;
    return *it;
}

std::shared_ptr<QXBranchNode> QXBranchNode::previousSubling() const {
    QXBranchNode* parent = parentBranch();
    if (!parent)
        return nullptr;
    auto it = findNode(parent->m_branches, this);
    if (it == parent->m_branches.end() || it == parent->m_branches.begin())
        return nullptr;
    return *(it - 1);
}

// Outline order: the first subbranch, else the next sibling of the nearest branch upwards that has
// one. With A1 under A and B after A, A1 leads to B and B leads to null. The walk stays inside one
// root branch.
std::shared_ptr<QXBranchNode> QXBranchNode::nextBranch() const {
    if (!m_branches.empty())
        return m_branches.front();
    for (const QXBranchNode* branch = this; branch; branch = branch->parentBranch())
        if (auto next = branch->nextSubling())
            return next;
    return nullptr;
}

// The reverse of nextBranch. With A1 under A and B after A, B leads to A1, the deepest last branch
// of its previous sibling, while A leads to its parent.
std::shared_ptr<QXBranchNode> QXBranchNode::previousBranch() const {
    auto previous = previousSubling();
    if (!previous) {
        QXBranchNode* parent = parentBranch();
        return parent ? std::static_pointer_cast<QXBranchNode>(parent->shared_from_this()) : nullptr;
    }
    while (!previous->m_branches.empty())
        previous = previous->m_branches.back();
    return previous;
}

std::vector<std::shared_ptr<QXBranchNode>> QXBranchNode::allSubbranches() const {
    // In outline order, without recursion: branches may nest deeply.
    std::vector<std::shared_ptr<QXBranchNode>> result;
    std::vector<const QXBranchNode*> pending{this};
    while (!pending.empty()) {
        const QXBranchNode* branch = pending.back();
        pending.pop_back();
        // The starting branch is not part of the result. The work list holds raw pointers, so an
        // owning pointer is taken from the branch itself.
        if (branch != this)
            result.push_back(
                std::static_pointer_cast<QXBranchNode>(const_cast<QXBranchNode*>(branch)->shared_from_this()));
        for (auto child = branch->m_branches.rbegin(); child != branch->m_branches.rend(); ++child)
            pending.push_back(child->get());
    }
    return result;
}

// --- Lookups ---

std::shared_ptr<QXBranchNode> QXBranchNode::branchForId(const std::string& identifier) {
    // The search includes this branch. If an identifier occurs twice, the first branch in outline
    // order is returned.
    std::shared_ptr<QXBranchNode> found;
    visitOutline(*this, [&](QXBranchNode& branch) {
        if (branch.storedId() != identifier)
            return false;
        found = std::static_pointer_cast<QXBranchNode>(branch.shared_from_this());
        return true;
    });
    return found;
}

std::shared_ptr<QXNode> QXBranchNode::nodeForId(const std::string& identifier) {
    // Each branch answers for itself and its parts before the branches below it.
    std::shared_ptr<QXNode> found;
    visitOutline(*this, [&](QXBranchNode& branch) {
        // Within one branch the order is the branch, its picture, its comment, its references and
        // its resources, and the first match is kept. The task is not searched.
        if (branch.storedId() == identifier)
            found = branch.shared_from_this();
        else if (branch.m_picture && branch.m_picture->storedId() == identifier)
            found = branch.m_picture;
        else if (branch.m_comment && branch.m_comment->storedId() == identifier)
            found = branch.m_comment;
        for (const auto& reference : branch.allReferences())
            if (!found && reference->storedId() == identifier)
                found = reference;
        for (const auto& resource : branch.m_resources)
            if (!found && resource->storedId() == identifier)
                found = resource;
        return found != nullptr;
    });
    return found;
}

// Looks through notes, connections and attachments and passes over the branches and their other
// parts, so an identifier of a picture or a branch gives null here.
std::shared_ptr<QXReferenceNode> QXBranchNode::referenceForId(const std::string& identifier) {
    std::shared_ptr<QXReferenceNode> found;
    visitOutline(*this, [&](QXBranchNode& branch) {
        for (const auto& reference : branch.allReferences())
            if (!found && reference->storedId() == identifier)
                found = reference;
        return found != nullptr;
    });
    return found;
}

// The result is a separate list, so a caller may add or remove references of the branch while
// going through it.
std::vector<std::shared_ptr<QXReferenceNode>> QXBranchNode::allReferences() const {
    std::vector<std::shared_ptr<QXReferenceNode>> result;
    result.reserve(referencesCount());
    forEachReference([&](const auto& reference) { result.push_back(reference); });
    return result;
}

// --- Title ---

std::string QXBranchNode::defaultTitle() const {
    // Depends on the level at the time of the call: a root is a "Subject", other branches are an
    // "Idea".
    return platform::localizedString(m_level == 0 ? "Subject" : "Idea");
}

// An empty title is filled with the default and stored, without an undo step or a notification.
// From then on it no longer follows the level: a root asked here keeps the title for level 0 after
// moving below another branch.
const std::string& QXBranchNode::titleRef() {
    if (m_title.empty())
        m_title = defaultTitle();
    return m_title;
}

// Clearing the title stores the default for the present level, so an empty text does not reach the
// member.
void QXBranchNode::setTitle(const std::string& title) {
    setNodeProperty(*this, m_title, title.empty() ? defaultTitle() : title, "Branch Title", "title",
                    &QXBranchNode::setTitle);
}

void QXBranchNode::setIncludeInExport(bool flag) {
    setNodeProperty(*this, m_includeInExport, flag, "Include In Export", "includeInExport",
                    &QXBranchNode::setIncludeInExport);
}

// --- Picture and comment ---

void QXBranchNode::observeParts(bool observe) {
    // The branch registers itself as a shared pointer, so it must already be owned by one.
    // Picture, comment and task are observed; the entries of the lists are not.
    auto self = std::static_pointer_cast<QXNode>(shared_from_this());
    for (QXNode* part : {static_cast<QXNode*>(m_picture.get()), static_cast<QXNode*>(m_comment.get()), m_task.get()})
        if (part) {
            if (observe)
                part->addObserver(self);
            else
                part->removeObserver(this);
        }
}

// Null removes the picture, and passing the present one does nothing.
void QXBranchNode::setPicture(const std::shared_ptr<QXPictureNode>& picture) {
    if (picture == m_picture)
        return;
    registerUndo("Branch Picture", this, [old = m_picture](QXBranchNode& branch) { branch.setPicture(old); });
    // The member holds the new picture before the old one loses its parent. detachChildNode
    // compares addresses, so a call to it for the old picture would leave the new one in place.
    if (auto old = std::exchange(m_picture, picture)) {
        old->removeObserver(this);
        old->setParentNode(nullptr);
    }
    if (picture) {
        picture->setParentNode(this);
        picture->addObserver(shared_from_this());
    }
    notifyPropertyChange("picture");
}

std::shared_ptr<QXPictureNode> QXBranchNode::addPicture() {
    auto picture = std::make_shared<QXPictureNode>();
    setPicture(picture);
    return picture;
}

void QXBranchNode::setComment(const std::shared_ptr<QXCommentNode>& comment) {
    if (comment == m_comment)
        return;
    // Done before the branch observes the comment, so this change is not passed on as a separate
    // "comment" notification.
    if (comment)
        comment->setPlainText(true);
    registerUndo("Comment", this, [old = m_comment](QXBranchNode& branch) { branch.setComment(old); });
    if (auto old = std::exchange(m_comment, comment)) {
        old->removeObserver(this);
        old->setParentNode(nullptr);
    }
    if (comment) {
        comment->setParentNode(this);
        comment->addObserver(shared_from_this());
    }
    notifyPropertyChange("comment");
}

std::shared_ptr<QXCommentNode> QXBranchNode::addComment() {
    auto comment = std::make_shared<QXCommentNode>();
    comment->setPlainText(true);
    setComment(comment);
    return comment;
}

// An empty optional means there is no comment at all. With a comment, its text comes first and its
// stored title is the fallback.
std::optional<std::string> QXBranchNode::commentText() const {
    if (!m_comment)
        return std::nullopt;
    if (auto text = m_comment->textString())
        return text;
    return m_comment->storedTitle();
}

// Makes a comment on demand, so callers need not test for one.
void QXBranchNode::setCommentText(const std::string& text) {
    if (!m_comment)
        addComment();
    m_comment->setTitle(text);
}

// Passes a change inside the picture on as a change of the branch, without saying which property
// it was. The comparison ignores a picture that is no longer the branch's own.
void QXBranchNode::notifiedOfPictureNodeDidChangeProperty(QXPictureNode* node, const std::string& /*property*/) {
    if (node && node == m_picture.get())
        notifyPropertyChange("picture");
}

void QXBranchNode::notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& /*property*/) {
    if (node && node == m_comment.get())
        notifyPropertyChange("comment");
}

// --- References ---

void QXBranchNode::addReference(const std::shared_ptr<QXReferenceNode>& reference) {
    // The largest index stands for the end, as insertReferenceAtIndex limits it to the size of the
    // list.
    insertReferenceAtIndex(reference, SIZE_MAX);
}

// The index refers to the list the reference ends up in, not to all references together. Undo goes
// through removeReference, whose own undo comes back here, so the two form the redo pair.
void QXBranchNode::insertReferenceAtIndex(const std::shared_ptr<QXReferenceNode>& reference, size_t index) {
    if (!reference)
        return;
    const int32_t type = reference->type();
    registerUndo(type == QXReferenceTextNote ? "Text Note" : "_reference", this,
                 [reference](QXBranchNode& branch) { branch.removeReference(reference); });
    // An index past the end appends: 5 in a list of 2 becomes 2.
    auto insert = [index](auto& list, const auto& node) {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), node);
    };
    // Type and class must agree for the first two lists. A reference with the type of a note that
    // is no QXCommentNode goes to the attachments, since the note list could not hold it.
    auto note = std::dynamic_pointer_cast<QXCommentNode>(reference);
    auto connection = std::dynamic_pointer_cast<QXConnectionNode>(reference);
    if (type == QXReferenceTextNote && note)
        insert(m_textnotes, note);
    else if (type == QXReferenceConnection && connection)
        insert(m_connections, connection);
    else
        insert(m_attachments, reference);
    reference->setParentNode(this);
    notifyPropertyChange("references");
    if (type == QXReferenceConnection)
        notifyPropertyChange("connections");
}

void QXBranchNode::removeReference(const std::shared_ptr<QXReferenceNode>& reference) {
    if (!reference)
        return;
    // The lists are searched instead of being chosen by type, so the reference is found wherever
    // it stands.
    auto indexIn = [&](const auto& list) -> std::optional<size_t> {
        auto it = findNode(list, reference.get());
        return it == list.end() ? std::nullopt : std::optional<size_t>(it - list.begin());
    };
    std::optional<size_t> index = indexIn(m_textnotes);
    if (!index)
        index = indexIn(m_connections);
    if (!index)
        index = indexIn(m_attachments);
    // A reference that is not here leaves no undo step and sends no notification.
    if (!index)
        return;
    const int32_t type = reference->type();
    // Undoing puts the reference back at its old place.
    registerUndo(type == QXReferenceTextNote ? "Text Note" : "_reference", this,
                 [reference, at = *index](QXBranchNode& branch) { branch.insertReferenceAtIndex(reference, at); });
    reference->setParentNode(nullptr);
    // The chain stops at the list that held the reference. The closure registered above still owns
    // it, ready to be inserted again.
    eraseNode(m_textnotes, reference.get()) || eraseNode(m_connections, reference.get()) ||
        eraseNode(m_attachments, reference.get());
    notifyPropertyChange("references");
    if (type == QXReferenceConnection)
        notifyPropertyChange("connections");
}

std::shared_ptr<QXCommentNode> QXBranchNode::addTextnote() {
    auto note = std::make_shared<QXCommentNode>();
    // The target of the note is the note itself, given as a local reference to its own identifier.
    note->setTargetRef(*QXReferenceNode::targetRefWithLocationReference(QXTargetLocal, note->uniqueId()));
    addReference(note);
    return note;
}

std::shared_ptr<QXConnectionNode> QXBranchNode::addConnection() {
    auto connection = std::make_shared<QXConnectionNode>();
    addReference(connection);
    return connection;
}

std::shared_ptr<QXReferenceNode> QXBranchNode::addAttachment() {
    return addAttachmentWithType(QXAttachmentNone);
}

std::shared_ptr<QXReferenceNode> QXBranchNode::addAttachmentWithType(int32_t subtype) {
    auto attachment = std::make_shared<QXReferenceNode>();
    // Set before the reference is added, so observers told of the addition already see the right
    // subtype.
    attachment->setSubtype(subtype);
    addReference(attachment);
    return attachment;
}

// Resources and linked floating nodes do not count. warningSolveTitle uses this to find out
// whether a warning concerns this branch.
bool QXBranchNode::ownsReference(const QXNode* node) const {
    return findNode(m_textnotes, node) != m_textnotes.end() || findNode(m_connections, node) != m_connections.end() ||
           findNode(m_attachments, node) != m_attachments.end();
}

// --- Icons ---

bool QXBranchNode::hasIcon(const std::string& name) const {
    return std::find(m_icons.begin(), m_icons.end(), name) != m_icons.end();
}

void QXBranchNode::setIcons(const std::vector<std::string>& icons) {
    registerUndo("Branch Icons", this, [old = m_icons](QXBranchNode& branch) { branch.setIcons(old); });
    m_icons = icons;
    notifyPropertyChange("icons");
}

// Does not look for the name first, so an icon can be listed twice.
void QXBranchNode::appendIcon(const std::string& name) {
    registerUndo("Branch Icons", this, [old = m_icons](QXBranchNode& branch) { branch.setIcons(old); });
    m_icons.push_back(name);
    notifyPropertyChange("icons");
}

void QXBranchNode::removeIcon(const std::string& name) {
    registerUndo("Branch Icons", this, [old = m_icons](QXBranchNode& branch) { branch.setIcons(old); });
    // Removes all entries of that name: a, b, a becomes b. Undo restores the whole former list, so
    // the places and duplicates return.
    std::erase(m_icons, name);
    notifyPropertyChange("icons");
}

// --- Membership ---

void QXBranchNode::setParentNode(QXNode* parent) {
    // Leaving the old parent drops that parent's ownership; this pointer keeps the branch alive
    // until the method ends.
    auto keep = std::static_pointer_cast<QXBranchNode>(shared_from_this());
    QXNode* old = parentNode();
    // No parent before and none after is no change of level (a branch read or made without a parent).
    if (!old && !parent && !documentNode())
        return;
    // A move from one parent to another. The removal calls back here with a null parent, which
    // skips this block, so the recursion ends after one step. With a null parent the old list is
    // left to the caller, as removeBranch does it.
    if (old && parent && old != parent) {
        if (old->isDocument())
            static_cast<QXDocumentNode*>(old)->removeRootBranch(keep);
        else if (old->isBranch())
            static_cast<QXBranchNode*>(old)->removeBranch(keep);
    }
    QXNode::setParentNode(parent);
    // Has to follow the new parent link, from which the level is worked out.
    updateLevel();
}

// A root branch has level 0, a branch below level 2 has level 3, and one without a suitable parent
// gets DetachedLevel.
void QXBranchNode::updateLevel() {
    QXNode* parent = parentNode();
    int64_t level = DetachedLevel;
    if (parent && parent->isDocument())
        level = 0;
    else if (parent && parent->isBranch())
        level = levelBelow(static_cast<QXBranchNode*>(parent)->m_level);
    if (level == m_level)
        return;
    // Stored before the notification, so observers that ask for the level get the new one.
    m_level = level;
    notifyPropertyChange("level");
    // Below, without recursion: a branch whose level stays keeps those below it too.
    std::vector<std::pair<QXBranchNode*, int64_t>> pending; // each with its level
    for (auto at = m_branches.rbegin(); at != m_branches.rend(); ++at)
        pending.emplace_back(at->get(), levelBelow(m_level));
    while (!pending.empty()) {
        auto [branch, below] = pending.back();
        pending.pop_back();
        // Levels below are one apart from their parent, so a branch that already fits needs no
        // further descent.
        if (below == branch->m_level)
            continue;
        branch->m_level = below;
        branch->notifyPropertyChange("level");
        for (auto at = branch->m_branches.rbegin(); at != branch->m_branches.rend(); ++at)
            pending.emplace_back(at->get(), levelBelow(below));
    }
}

// Drops ownership of the child in the one place that holds it, without undo or notification. The
// child may be freed here if nobody else owns it.
void QXBranchNode::detachChildNode(QXNode* child) {
    if (m_picture.get() == child)
        m_picture.reset();
    else if (m_comment.get() == child)
        m_comment.reset();
    else if (m_task.get() == child)
        m_task.reset();
    else
        eraseNode(m_branches, child) || eraseNode(m_textnotes, child) || eraseNode(m_connections, child) ||
            eraseNode(m_attachments, child) || eraseNode(m_resources, child);
}

void QXBranchNode::attachToDocumentNode(QXDocumentNode* document) {
    // The subtree is attached from a work list, without recursion: branches may nest deeply.
    if (!document) {
        // Without a document just the base class is told; the parts and subbranches are left as
        // they are.
        QXNode::attachToDocumentNode(document);
        return;
    }
    // A branch being read has no subbranches yet.
    if (m_branches.empty()) {
        attachOwnPartsToDocumentNode(document);
        return;
    }
    std::vector<QXBranchNode*> pending{this};
    while (!pending.empty()) {
        QXBranchNode* branch = pending.back();
        pending.pop_back();
        // A branch is attached before the branches below it, and its list is read afterwards.
        branch->attachOwnPartsToDocumentNode(document);
        for (auto at = branch->m_branches.rbegin(); at != branch->m_branches.rend(); ++at)
            pending.push_back(at->get());
    }
}

// Attaches one branch and its parts and hands back what detaching had kept: floating nodes, styles
// and icon items.
void QXBranchNode::attachOwnPartsToDocumentNode(QXDocumentNode* document) {
    QXNode::attachToDocumentNode(document);
    // Back in the map it was taken from (a move): the floating objects taken out with it come back.
    const bool returning = m_linkedFrom && (*m_linkedFrom).lock().get() == document;
    m_linkedFrom = std::nullopt;
    // A linked node that sits in another document moves here and is aimed at this branch again.
    // One without a parent comes back just when the branch returns to its old map. One already in
    // this document is left alone.
    for (const auto& node : m_linkedNodes) {
        QXNode* parent = node->parentNode();
        if (parent && parent->isDocument() && parent != document) {
            document->addFloatingNode(node);
            if (auto* reference = dynamic_cast<QXReferenceNode*>(node.get()))
                reference->setFloatingTargetNode(this);
        } else if (!parent && returning) {
            document->addFloatingNode(node);
        }
    }
    if (!styleAttributes().empty()) {
        document->setStyleAttributesForNode(styleAttributes(), this);
        // The base version is named on purpose: the override of this class clears the whole
        // subtree, and the branches below have not handed their styles over yet.
        QXNode::clearSavedStyles();
    }
    // A saved icon item is added just if the branch uses it and the document has none by that
    // name, so an item of the document is not replaced.
    if (!m_icons.empty())
        if (auto it = savedData().find(QXSavedIconNodesKey); it != savedData().end())
            if (auto* items = std::get_if<QXSavedNodes>(&it->second))
                for (const auto& name : m_icons)
                    if (auto item = items->find(name); item != items->end() && !document->iconItemForId(name))
                        if (auto icon = std::dynamic_pointer_cast<QXIconNode>(item->second))
                            document->addIconItem(icon);
    if (m_picture)
        m_picture->attachToDocumentNode(document);
    if (m_comment)
        m_comment->attachToDocumentNode(document);
    attachAll(m_textnotes, document);
    attachAll(m_connections, document);
    attachAll(m_attachments, document);
    if (m_task)
        m_task->attachToDocumentNode(document);
    // A resource whose target the document's services do not know is removed from the branch. The
    // predicate also attaches the ones that stay, so both are done in one pass.
    std::erase_if(m_resources, [document](const auto& resource) {
        if (!document->services().hasTaskResourceForId(resource->targetReferenceId()))
            return true;
        resource->attachToDocumentNode(document);
        return false;
    });
    observeParts(true);
}

void QXBranchNode::detachFromDocumentNode() {
    // The subtree is detached from a work list, without recursion: each branch's parts first, then the branches
    // below it, then what the branch keeps of the document.
    std::vector<std::pair<QXBranchNode*, bool>> pending{{this, false}}; // with whether its parts are detached
    while (!pending.empty()) {
        // Copied out of the list, because adding the subbranches below may move its storage.
        auto [branch, partsDetached] = pending.back();
        if (partsDetached) {
            pending.pop_back();
            // Must come before the base call: dependedResources collects the icon items from the
            // document, which it can reach just while the branch is attached.
            branch->setSavedData(branch->dependedResources());
            branch->QXNode::detachFromDocumentNode();
            continue;
        }
        // A branch without a document has nothing to detach and is skipped together with what is
        // below it.
        if (!branch->detachOwnPartsFromDocumentNode()) {
            pending.pop_back();
            continue;
        }
        // The entry stays in the list under its subbranches and is met again when they are done.
        // For a root holding A: parts of root, parts of A, A itself, root itself.
        pending.back().second = true;
        for (auto at = branch->m_branches.rbegin(); at != branch->m_branches.rend(); ++at)
            pending.emplace_back(at->get(), false);
    }
}

// Detaches the parts but leaves the branch itself attached, so the steps that still need the
// document can run. False means there was no document.
bool QXBranchNode::detachOwnPartsFromDocumentNode() {
    QXDocumentNode* document = documentNode();
    if (!document)
        return false;
    // Asked while the branch is still attached, as the document is the one that knows these nodes.
    m_linkedNodes = document->nodesLinkedTo(this);
    m_linkedFrom = std::nullopt;
    for (const auto& node : m_linkedNodes)
        if (QXNode* parent = node->parentNode(); parent && parent->isDocument()) {
            // Floating nodes leave the map with the branch. The map is noted by weak pointer, so
            // the branch does not keep it alive, and a later attach can tell whether it is back
            // where it came from.
            static_cast<QXDocumentNode*>(parent)->removeFloatingNode(node);
            m_linkedFrom = std::optional(document->weak_from_this());
        }
    // A document being freed keeps no styles to hand back.
    if (!document->weak_from_this().expired())
        setStyleAttributes(document->styleAttributesForNode(this));
    observeParts(false);
    if (m_picture)
        m_picture->detachFromDocumentNode();
    if (m_comment)
        m_comment->detachFromDocumentNode();
    detachAll(m_textnotes);
    detachAll(m_connections);
    detachAll(m_attachments);
    detachAll(m_resources);
    if (m_task)
        m_task->detachFromDocumentNode();
    return true;
}

// For an attached branch the result holds copies of the icon items in use, by name, so they stay
// independent of the document. A name the document does not know is left out, and a repeated one
// takes a single entry.
QXSavedData QXBranchNode::dependedResources() const {
    QXDocumentNode* document = documentNode();
    if (!document)
        return QXNode::dependedResources();
    QXSavedNodes items;
    for (const auto& name : m_icons)
        if (auto item = document->iconItemForId(name))
            items[name] = item->copy();
    QXSavedData resources;
    // Without items the key is missing altogether, and attaching then skips the icon step.
    if (!items.empty())
        resources[QXSavedIconNodesKey] = std::move(items);
    return resources;
}

void QXBranchNode::validateContent() {
    visitOutline(*this, [](QXBranchNode& branch) {
        branch.forEachReference([](const auto& reference) { reference->validateContent(); });
        if (branch.m_picture)
            branch.m_picture->validateContent();
        if (branch.m_comment)
            branch.m_comment->validateContent();
        // False keeps the visit going, so the whole subtree is validated.
        return false;
    });
}

void QXBranchNode::clearSavedStyles() {
    visitOutline(*this, [](QXBranchNode& branch) {
        branch.QXNode::clearSavedStyles();
        return false;
    });
}

// --- Statistics ---

std::vector<std::shared_ptr<QXCommentNode>> QXBranchNode::allSources() const {
    // Gathers what the text counts run over: comments the document links to this branch, the
    // branch's own comment and its text notes. Connections and attachments are not included, and
    // without a document the linked comments are missing.
    std::vector<std::shared_ptr<QXCommentNode>> sources;
    if (QXDocumentNode* document = documentNode())
        sources = document->commentsLinkedTo(this);
    if (m_comment)
        sources.push_back(m_comment);
    sources.insert(sources.end(), m_textnotes.begin(), m_textnotes.end());
    return sources;
}

// Adds the title to the branch's sources; subbranches are not counted. A title of 2 words, a
// comment of 3 and a note of 4 give 9. An empty title counts as the default without being stored,
// unlike in titleRef.
template <class Count> int64_t QXBranchNode::countOver(Count count) const {
    int64_t total = count(m_title.empty() ? defaultTitle() : m_title);
    for (const auto& source : allSources())
        total += (source.get()->*count.member)();
    return total;
}

namespace {

// A text count paired with the node statistic of the same name.
struct StatisticCount {
    // The title is plain text and is counted by this function, while the sources are nodes and are
    // counted by the member below. Both must measure the same thing for the sum to make sense.
    int64_t (*text)(const std::string&);
    int64_t (QXNode::*member)() const;
    int64_t operator()(const std::string& value) const { return text(value); }
};

} // namespace

int64_t QXBranchNode::countOfWords() const {
    // The leading :: picks the free function; inside this class the plain name would mean the
    // member.
    return countOver(StatisticCount{&::countOfWords, &QXNode::countOfWords});
}

int64_t QXBranchNode::countOfChars() const {
    return countOver(StatisticCount{&::countOfChars, &QXNode::countOfChars});
}

int64_t QXBranchNode::countOfCharsNoSpaces() const {
    return countOver(StatisticCount{&::countOfCharsNoSpaces, &QXNode::countOfCharsNoSpaces});
}

// --- Warnings ---

std::optional<std::string> QXBranchNode::warningSolveTitle(const QXWarning& warning) const {
    // A solution is offered just if the warning names a reference that still exists and is one of
    // this branch's own. The node is held weakly there, so it may be gone by now.
    auto it = warning.info().find("referenceNode");
    if (it == warning.info().end())
        return std::nullopt;
    auto node = it->second.lock();
    if (!node || !ownsReference(node.get()))
        return std::nullopt;
    return platform::localizedString("Locate");
}

// Locating the file is the attachments tool's work; the warning stays until the file is found.
bool QXBranchNode::warningSolve(const QXWarning& warning) {
    // A title implies that the "referenceNode" entry exists, so at() finds it here.
    if (warningSolveTitle(warning))
        QXActivateTool("QXAttachmentsTool", warning.info().at("referenceNode").lock());
    return false;
}
