#pragma once

#include "model/QXStyleValue.h"
#include "model/QXWarning.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/UndoManager.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLWriter.h"
#include "utilities/HSObserver.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {
struct Error;
}
class HSBroadcaster;
class QXDocumentNode;
class QXNode;

// Saved data: what a node outside its document keeps of what the document would hold for it. Values are
// bytes or copies of nodes by identifier (a branch's custom icon items).
using QXSavedNodes = std::map<std::string, std::shared_ptr<QXNode>>;
using QXSavedValue = std::variant<platform::Data, QXSavedNodes>;
using QXSavedData = std::map<std::string, QXSavedValue>;

// Saved-data keys.
inline const std::string QXSavedIconNodesKey = "QXIconNodes";         // QXSavedNodes of QXIconNode copies
inline const std::string QXSavedResourceDataKey = "QXResourceData";   // a reference's packed bytes
inline const std::string QXSavedIconImageDataKey = "QXIconImageData"; // an icon item's image bytes

// The same data with every saved node replaced by a copy of it.
QXSavedData deepCopySavedData(const QXSavedData& data);

// Every object of a document's model. Nodes live in std::shared_ptr (make them with std::make_shared; the tree,
// undo steps and observers rely on shared_from_this). An owner holds its children strongly; a child's parent
// is a weak link and its document a non-owning pointer that stays valid while the node is attached, because a
// node is always detached (setParentNode(nullptr)) before its document goes away.
//
// Subclass pattern:
// - Copying: the copy constructor is the copying step (the base copies nothing: no identifier, parent,
//   document, warnings or saved data); override copy() as `return std::make_shared<X>(*this);`.
// - Reading: construct, then readFromXMLElement(parent, element, error). An override calls the base first
//   (identifier, then parent, which attaches the node when the parent is attached), then reads its content
//   into its fields directly (no public setters: nothing is recorded or announced while reading) and returns
//   false with the error when the element cannot be read. Each class X offers
//   `static std::shared_ptr<X> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
//   platform::Error* error = nullptr) { return readNode<X>(parent, element, error); }`.
// - Writing: XMLElement() takes the base element, renames it (setName) and adds attributes and children.
// - Changing: a setter that changes nothing returns at once; otherwise it records the inverse step with
//   registerUndo(actionName, this, step), stores, then calls its class's notifyPropertyChange(key), which sends
//   notifiedOf<Kind>NodeDidChangeProperty to observers().
// - Owners override attachToDocumentNode/detachFromDocumentNode to pass the call on to their children after
//   (attach) or before (detach) calling the base, and detachChildNode to forget a child that moves away.
//
// Node equality (isEqual) is identity, or equal stored identifiers: lookups by identifier treat a node and its
// same-identifier copy as one, while a node without an identifier still equals itself.
//
// The scripting operations of the original class are left out: there is no scripting bridge on this platform.
class QXNode : public std::enable_shared_from_this<QXNode>, public HSObserver {
public:
    QXNode();
    QXNode(const QXNode& other);
    QXNode& operator=(const QXNode&) = delete;
    // A node still attached here is a programming error: it is logged and the node is detached quietly.
    ~QXNode() override;

    // A new node of the same class made by the copy constructor.
    virtual std::shared_ptr<QXNode> copy() const;

    static std::shared_ptr<QXNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                        platform::Error* error = nullptr) {
        return readNode<QXNode>(parent, element, error);
    }
    // Takes the "uid" attribute (none when missing or empty) and sets the parent. The base never fails.
    virtual bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error);
    // A new element "node" with "uid" when the node has an identifier (none is made here).
    virtual platform::XMLElement XMLElement() const;
    // Writes the node's element, named `name` when one is given, to the writer. Nodes that save with the
    // document write their own; others write a copy of XMLElement().
    virtual void writeXMLElement(platform::XMLWriter& writer, const std::string& name = {}) const;

    // Identity. uniqueId makes, keeps and returns a bracketed UUID when the node has no identifier yet.
    virtual const std::string& uniqueId() const;
    // The identifier as stored: empty until read or made.
    const std::string& storedId() const { return m_uid; }
    bool isEqual(const QXNode& other) const;
    // A node equals its own (stored, non-empty) identifier.
    bool isEqual(const std::string& identifier) const;
    // The hash of the stored identifier; 0 without one.
    size_t hash() const;
    // Element-by-element isEqual.
    template <class T>
    static bool isEqualNodeList(const std::vector<std::shared_ptr<T>>& a, const std::vector<std::shared_ptr<T>>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && (!a[i] || !b[i] || !a[i]->isEqual(*b[i])))
                return false;
        return true;
    }

    // Tree. The parent must be held by a std::shared_ptr (or be null).
    // Asked constantly (every style value read climbs through it): no reference is taken.
    QXNode* parentNode() const { return m_parent.expired() ? nullptr : m_parentPointer; }
    virtual void setParentNode(QXNode* parent);
    QXDocumentNode* documentNode() const { return m_documentNode; }
    virtual void validateContent() {}
    // Sent to the old parent when a child moves away.
    virtual void detachChildNode(QXNode* /*child*/) {}
    virtual void attachToDocumentNode(QXDocumentNode* document);
    virtual void detachFromDocumentNode();

    // Warnings of a detached node; an attached node's warnings are in its document's list.
    const std::vector<std::shared_ptr<QXWarning>>& warnings() const {
        return m_extras ? m_extras->warnings : noExtras().warnings;
    }
    virtual void addWarning(const std::shared_ptr<QXWarning>& warning);
    virtual void removeWarning(const QXWarning* warning);
    virtual void removeAllWarnings();
    // Makes a warning from "title: message" (or a message alone) owned by this node and adds it to the document,
    // or to the node while it is detached.
    virtual void warningInfo(const std::string& message, QXWarningInfo info = {});
    // The whole number that attribute `name` holds when it lies from `minimum` to `maximum`; none when the
    // attribute is absent or empty. Other text (out of range, a fraction, trailing characters) is refused with
    // a warning that names the attribute, so that the caller keeps its default.
    std::optional<int64_t> integerAttributeInRange(const platform::XMLElement& element, const std::string& name,
                                                   int64_t minimum, int64_t maximum);

    // Saved data. The base answers the node's own store; subclasses that compute it from their document while
    // attached override dependedResources.
    virtual QXSavedData dependedResources() const { return m_extras ? m_extras->savedData : QXSavedData(); }
    virtual void clearSavedResources() {
        if (m_extras)
            m_extras->savedData.clear();
    }
    virtual const QXSavedStyleAttributes& styleAttributes() const {
        return m_extras ? m_extras->styleAttributes : noExtras().styleAttributes;
    }
    virtual void setStyleAttributes(QXSavedStyleAttributes attributes) {
        if (m_extras || !attributes.empty())
            extras().styleAttributes = std::move(attributes);
    }
    virtual void clearSavedStyles() {
        if (m_extras)
            m_extras->styleAttributes.clear();
    }

    // Kind tests: each subclass answers true to its own.
    virtual bool isDocument() const { return false; }
    virtual bool isLayout() const { return false; }
    virtual bool isBranch() const { return false; }
    virtual bool isPicture() const { return false; }
    virtual bool isComment() const { return false; }
    virtual bool isConnection() const { return false; }
    virtual bool isFloating() const { return false; }
    virtual bool isReference() const { return false; }
    virtual bool isAttachment() const { return false; }
    virtual bool isBibliography() const { return false; }
    virtual bool isTask() const { return false; }

    // The document's undo manager when a step is to be recorded, else null (detached, undo disabled, no
    // manager). A name that does not begin with "_" names the undo group being recorded unless it has a name.
    virtual platform::UndoManager* undoAction(const std::string& name);
    // Records `step(node)` as the inverse of a change, with this node as the step's target; does nothing when
    // undoAction gives null. The target is held weakly (the document's own steps would otherwise keep it alive
    // through its undo manager); values the step captures, such as an old list of nodes, are held strongly.
    // Pass `this` as `node`:
    //     registerUndo("Branch Title", this, [old](QXBranchNode& node) { node.setTitle(old); });
    template <class Node, class Step> void registerUndo(const std::string& name, Node* node, Step step) {
        if (auto* undo = undoAction(name))
            undo->registerUndo(static_cast<const QXNode*>(node),
                               [target = std::weak_ptr<Node>(std::static_pointer_cast<Node>(node->shared_from_this())),
                                step = std::move(step)] {
                                   if (auto self = target.lock())
                                       step(*self);
                               });
    }

    // The node's custom style in its document's style sheet (made on first call); null while detached.
    virtual std::shared_ptr<QXStyleNode> style();

    // The document's broadcaster, or null for a detached node.
    virtual HSBroadcaster* observers() const;
    // Registers the observer for the messages whose sender is this node.
    virtual void addObserver(const std::shared_ptr<HSObserver>& observer);
    virtual void removeObserver(const HSObserver* observer);

    // Statistics.
    virtual int64_t countOfBranches() const { return 0; }
    virtual int64_t countOfWords() const { return 0; }
    virtual int64_t countOfChars() const { return 0; }
    virtual int64_t countOfCharsNoSpaces() const { return 0; }

protected:
    // The element that writeXMLElement writes, as a standalone tree.
    platform::XMLElement writtenElement() const;
    // "uid" on the element the writer has open, when the node has an identifier.
    void writeIdentifier(platform::XMLWriter& writer) const;
    // A child element `name` holding the text, marked to keep its white space.
    static void writeTextElement(platform::XMLWriter& writer, const std::string& name, const std::string& text);

    template <class Node>
    static std::shared_ptr<Node> readNode(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
        auto node = std::make_shared<Node>();
        if (!node->readFromXMLElement(parent, element, error))
            return nullptr;
        return node;
    }

    void setStoredId(std::string identifier) { m_uid = std::move(identifier); }
    // The node's own saved data, for subclasses that fill or apply it.
    QXSavedData& savedData() { return extras().savedData; }
    // Replaces the node's own saved data; an empty replacement makes no record.
    void setSavedData(QXSavedData data) {
        if (m_extras || !data.empty())
            extras().savedData = std::move(data);
    }

private:
    friend class QXDocumentNode;

    void setDocumentPointer(QXDocumentNode* document) { m_documentNode = document; }
    // What the destructor does for a node that was never detached.
    void detachWhileFreed();

    // What few nodes hold, kept apart so that every other node stays small: warnings (a detached node's, or the
    // document's list), saved data and saved style attributes.
    struct Extras {
        std::vector<std::shared_ptr<QXWarning>> warnings;
        QXSavedData savedData;
        QXSavedStyleAttributes styleAttributes;
    };
    Extras& extras();
    static const Extras& noExtras();

    mutable std::string m_uid;
    std::weak_ptr<QXNode> m_parent;
    QXNode* m_parentPointer = nullptr; // the parent while m_parent has not expired
    QXDocumentNode* m_documentNode = nullptr;
    std::unique_ptr<Extras> m_extras;
};
