#include "project/QXTaskResourceNode.h"

#include "utilities/QXCustomXMLAttributes.h"

QXTaskResourceNode::QXTaskResourceNode(const QXTaskResourceNode& other) : QXNode(other) {
    if (other.m_element)
        m_element = other.m_element.copy().asElement();
}

bool QXTaskResourceNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element,
                                            platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    m_element = element.copy().asElement();
    return true;
}

platform::XMLElement QXTaskResourceNode::XMLElement() const {
    platform::XMLElement element = m_element ? m_element.copy().asElement() : QXNode::XMLElement();
    element.setName("taskresource");
    if (!storedId().empty())
        element.setAttribute("uid", storedId());
    return element;
}

std::string QXTaskResourceNode::name() const {
    return m_element ? m_element.attributeValue("name").value_or(std::string()) : std::string();
}

int32_t QXTaskResourceNode::type() const {
    return m_element ? intValueForAttributeValue(m_element, "type", 0) : 0;
}
