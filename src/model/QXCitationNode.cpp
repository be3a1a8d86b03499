#include "model/QXCitationNode.h"

#include "model/QXBibliographyElements.h"

QXCitationNode::QXCitationNode(const QXCitationNode& other)
    : QXNode(other), m_element(copiedElement(other.m_element)), m_source(other.m_source), m_owner(other.m_owner) {}

bool QXCitationNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element,
                                        platform::Error* /*error*/) {
    m_element = copiedElement(element);
    setStoredId(element.attributeValue("Id").value_or(std::string()));
    auto properties = elementProperties(element, "citation.");
    m_source = properties["source"];
    m_owner = properties["owner"];
    setParentNode(parent);
    return true;
}

platform::XMLElement QXCitationNode::XMLElement() const {
    return copiedElement(m_element);
}
