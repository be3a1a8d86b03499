#include "model/QXFilterSetNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXFilterNode.h"
#include "platform/foundation/Log.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"

namespace {

constexpr const char* FilterSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

} // namespace

QXFilterSetNode::QXFilterSetNode(const QXFilterSetNode& other) : QXNode(other) {
    if (other.m_filter)
        m_filter = std::static_pointer_cast<QXFilterNode>(other.m_filter->copy());
}

QXFilterSetNode::~QXFilterSetNode() {
    if (m_filter)
        m_filter->setParentNode(nullptr);
}

std::shared_ptr<QXFilterSetNode> QXFilterSetNode::filterSetFromData(const platform::Data& data,
                                                                    platform::Error* error) {
    if (data.empty())
        return nullptr;
    platform::Error parseError;
    platform::XMLDocument xml = platform::XMLDocument::withData(data, platform::XMLDocumentTidyXML, &parseError);
    if (!parseError.domain.empty())
        platform::logf("%s", parseError.localizedDescription().c_str());
    if (!xml)
        return nullptr;
    platform::Error readError;
    auto set = withParentXMLElement(nullptr, xml.rootElement(), &readError);
    if (!set) {
        platform::logf("%s", readError.localizedDescription().c_str());
        platform::setError(error, readError);
    }
    return set;
}

std::shared_ptr<QXFilterSetNode> QXFilterSetNode::withDocument(QXDocumentNode& document) {
    auto data = document.dataNamed("document.filters.xml");
    if (!data || data->empty()) {
        auto set = std::make_shared<QXFilterSetNode>();
        set->setParentNode(&document);
        return set;
    }
    platform::Error error;
    platform::XMLDocument xml = QXDocumentNode::loadXML(*data, &error);
    if (!xml)
        return nullptr;
    if (!error.domain.empty())
        platform::logf("%s", error.localizedDescription().c_str());
    document.disableUndo();
    auto set = withParentXMLElement(&document, xml.rootElement());
    document.enableUndo();
    return set;
}

void QXFilterSetNode::makeRootFilter() {
    m_filter = QXFilterNode::withTypeOp(QXFilterNode::QXFilterAggregateType, 0);
    m_filter->setParentNode(this);
}

bool QXFilterSetNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    makeRootFilter();
    QXFilterSubfilters filters;
    for (const auto& child : element.childElements()) {
        platform::Error childError;
        auto filter = QXFilterNode::withParentXMLElement(m_filter.get(), child, &childError);
        if (!filter) {
            platform::setError(error, childError);
            return false;
        }
        filters.push_back(filter);
    }
    // Stored as read: nothing is recorded or announced while reading.
    if (!filters.empty())
        m_filter->m_value = std::move(filters);
    return true;
}

platform::XMLElement QXFilterSetNode::XMLElement() const {
    platform::XMLElement element = QXNode::XMLElement();
    element.setName("filters");
    setIntValueForAttribute(element, 1, "version");
    setIntValueForAttribute(element, 1, "revision");
    element.addNamespace("xsi", FilterSchemaInstanceNamespace);
    element.setAttribute("xsi:noNamespaceSchemaLocation", "filters.xsd", FilterSchemaInstanceNamespace);
    for (const auto& filter : filters())
        if (platform::XMLElement child = filter->XMLElement())
            element.addChild(child);
    return element;
}

platform::XMLDocument QXFilterSetNode::XMLDocument() const {
    return platform::XMLDocument(XMLElement());
}

std::vector<std::shared_ptr<QXFilterNode>> QXFilterSetNode::filters() const {
    return m_filter ? m_filter->filters() : std::vector<std::shared_ptr<QXFilterNode>>();
}

void QXFilterSetNode::addFilter(const std::shared_ptr<QXFilterNode>& filter) {
    if (!m_filter)
        makeRootFilter();
    m_filter->addFilter(filter);
}

void QXFilterSetNode::removeFilter(const std::shared_ptr<QXFilterNode>& filter) {
    if (m_filter)
        m_filter->removeFilter(filter);
}

void QXFilterSetNode::attachToDocumentNode(QXDocumentNode* document) {
    QXNode::attachToDocumentNode(document);
    if (m_filter)
        m_filter->attachToDocumentNode(document);
}

void QXFilterSetNode::detachFromDocumentNode() {
    if (m_filter)
        m_filter->detachFromDocumentNode();
    QXNode::detachFromDocumentNode();
}

void QXFilterSetNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfFilterSetNodeDidChangeProperty, this, key);
}

void QXFilterSetNode::notifyPropertyChangeOfSubfilter(const std::string& key, QXFilterNode* /*subfilter*/) {
    if (key == "filters")
        notifyPropertyChange(key);
}
