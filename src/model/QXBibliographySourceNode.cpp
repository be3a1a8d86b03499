#include "model/QXBibliographySourceNode.h"

#include "model/QXBibliographyElements.h"

QXBibliographySourceNode::QXBibliographySourceNode(const QXBibliographySourceNode& other)
    : QXNode(other), m_element(copiedElement(other.m_element)), m_type(other.m_type), m_attributes(other.m_attributes) {
}

bool QXBibliographySourceNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                  platform::Error* /*error*/) {
    m_element = copiedElement(element);
    m_type = element.attributeValue("n").value_or(std::string());
    m_attributes = elementProperties(element, "source.");
    auto identifier = m_attributes.find("id");
    setStoredId(identifier != m_attributes.end() ? identifier->second
                                                 : element.attributeValue("Id").value_or(std::string()));
    setParentNode(parent);
    return true;
}

platform::XMLElement QXBibliographySourceNode::XMLElement() const {
    return copiedElement(m_element);
}
