#include "model/QXNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "model/QXWarning.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/xml/XMLTreeWriter.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/NSStingUUID.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>
#include <charconv>
#include <functional>

QXSavedData deepCopySavedData(const QXSavedData& data) {
    QXSavedData copy = data;
    for (auto& [key, value] : copy)
        if (auto* nodes = std::get_if<QXSavedNodes>(&value))
            for (auto& [identifier, node] : *nodes)
                if (node)
                    node = node->copy();
    return copy;
}

QXNode::QXNode() = default;

QXNode::QXNode(const QXNode& /*other*/) : std::enable_shared_from_this<QXNode>(), HSObserver() {}

QXNode::~QXNode() {
    if (m_documentNode && m_documentNode != static_cast<QXNode*>(this))
        detachWhileFreed();
}

void QXNode::detachWhileFreed() {
    platform::log("Assertion failure in QXNode: _documentNode == nil");
    QXDocumentNode* document = m_documentNode;
    m_documentNode = nullptr;
    document->forgetNode(this);
}

std::optional<int64_t> QXNode::integerAttributeInRange(const platform::XMLElement& element, const std::string& name,
                                                       int64_t minimum, int64_t maximum) {
    auto text = element.attributeValue(name);
    if (!text || text->empty())
        return std::nullopt;
    int64_t value = 0;
    const char* end = text->data() + text->size();
    auto [stop, problem] = std::from_chars(text->data(), end, value);
    if (problem == std::errc() && stop == end && value >= minimum && value <= maximum)
        return value;
    warningInfo(
        QXWarningMessage("Unreadable Value") + ": " +
        platform::format(QXWarningMessage("The value \"%s\" of \"%s\" is out of range and is left out.").c_str(),
                         text->c_str(), name.c_str()));
    return std::nullopt;
}

std::shared_ptr<QXNode> QXNode::copy() const {
    return std::make_shared<QXNode>(*this);
}

bool QXNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* /*error*/) {
    m_uid = element.attributeValue("uid").value_or(std::string());
    setParentNode(parent);
    return true;
}

platform::XMLElement QXNode::XMLElement() const {
    platform::XMLTreeWriter writer;
    writer.startElement("node");
    writeIdentifier(writer);
    writer.endElement();
    return writer.element();
}

void QXNode::writeXMLElement(platform::XMLWriter& writer, const std::string& name) const {
    auto element = XMLElement();
    if (!element)
        return;
    if (!name.empty())
        element.setName(name);
    writer.addElement(element);
}

platform::XMLElement QXNode::writtenElement() const {
    platform::XMLTreeWriter writer;
    writeXMLElement(writer);
    return writer.element();
}

void QXNode::writeIdentifier(platform::XMLWriter& writer) const {
    static const std::string IdentifierName = "uid";
    if (!m_uid.empty())
        writer.addAttribute(IdentifierName, m_uid);
}

void QXNode::writeTextElement(platform::XMLWriter& writer, const std::string& name, const std::string& text) {
    static const std::string SpaceName = "xml:space", Preserve = "preserve";
    writer.startElement(name);
    writer.addAttribute(SpaceName, Preserve);
    setStringValue(writer, text);
    writer.endElement();
}

const std::string& QXNode::uniqueId() const {
    if (m_uid.empty())
        m_uid = bracketedUUID();
    return m_uid;
}

bool QXNode::isEqual(const QXNode& other) const {
    return &other == this || (!m_uid.empty() && m_uid == other.m_uid);
}

bool QXNode::isEqual(const std::string& identifier) const {
    return !m_uid.empty() && m_uid == identifier;
}

size_t QXNode::hash() const {
    return m_uid.empty() ? 0 : std::hash<std::string>()(m_uid);
}

void QXNode::setParentNode(QXNode* parent) {
    // A node whose parent went away without detaching it still detaches when it is given no parent.
    if (parent == parentNode() && (parent || !m_documentNode))
        return;
    PLATFORM_PARAMETER_ASSERT(!parent || !parent->weak_from_this().expired());
    if (QXNode* old = parentNode())
        old->detachChildNode(this);
    QXDocumentNode* document = parent ? parent->documentNode() : nullptr;
    if (m_documentNode && m_documentNode != document)
        detachFromDocumentNode();
    m_parent = parent ? parent->weak_from_this() : std::weak_ptr<QXNode>();
    m_parentPointer = parent;
    if (document && document != m_documentNode)
        attachToDocumentNode(document);
}

void QXNode::attachToDocumentNode(QXDocumentNode* document) {
    if (m_documentNode)
        detachFromDocumentNode();
    m_documentNode = document;
    if (!document)
        return;
    document->addNode(this);
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfNodeAttach, this);
}

void QXNode::detachFromDocumentNode() {
    if (!m_documentNode)
        return;
    if (auto* broadcaster = observers()) {
        broadcaster->send(&HSObserver::notifiedOfNodeDetach, this);
        broadcaster->removeObserver(this);
        broadcaster->removeAnyObserversWithTarget(this);
    }
    m_documentNode->removeNode(this);
    m_documentNode = nullptr;
}

QXNode::Extras& QXNode::extras() {
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

const QXNode::Extras& QXNode::noExtras() {
    static const Extras none;
    return none;
}

void QXNode::addWarning(const std::shared_ptr<QXWarning>& warning) {
    if (!warning || std::find(warnings().begin(), warnings().end(), warning) != warnings().end())
        return;
    extras().warnings.push_back(warning);
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfNodeWarning, this, warning.get());
}

void QXNode::removeWarning(const QXWarning* warning) {
    if (m_extras)
        std::erase_if(m_extras->warnings, [warning](const auto& item) { return item.get() == warning; });
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfNodeWarning, this, static_cast<QXWarning*>(nullptr));
}

void QXNode::removeAllWarnings() {
    if (m_extras)
        m_extras->warnings.clear();
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfNodeWarning, this, static_cast<QXWarning*>(nullptr));
}

void QXNode::warningInfo(const std::string& message, QXWarningInfo info) {
    auto warning = QXWarning::warningWithMessageOwnerInfo(message, this, std::move(info));
    if (m_documentNode)
        m_documentNode->addWarning(warning);
    else
        addWarning(warning);
}

platform::UndoManager* QXNode::undoAction(const std::string& name) {
    if (!m_documentNode)
        return nullptr;
    platform::UndoManager* undo = m_documentNode->undoManager();
    if (undo)
        m_documentNode->noteUndoAction(*undo, name, this);
    return undo;
}

HSBroadcaster* QXNode::observers() const {
    return m_documentNode ? m_documentNode->observers() : nullptr;
}

void QXNode::addObserver(const std::shared_ptr<HSObserver>& observer) {
    if (auto* broadcaster = observers())
        broadcaster->addObserverTarget(observer, this);
}

void QXNode::removeObserver(const HSObserver* observer) {
    if (auto* broadcaster = observers())
        broadcaster->removeObserverTarget(observer, this);
}

std::shared_ptr<QXStyleNode> QXNode::style() {
    return m_documentNode ? m_documentNode->styleSheet()->styleForNode(this) : nullptr;
}
