#pragma once

#include "model/QXNode.h"

#include <cstdint>
#include <memory>
#include <string>

// A person or material that tasks use, as the document lists it ("taskresource"). Until resources can be
// edited, a resource keeps its element as read and writes it back unchanged; it answers its name and type
// (0 material, 1 work) for lookups.
class QXTaskResourceNode : public QXNode {
public:
    QXTaskResourceNode() = default;
    QXTaskResourceNode(const QXTaskResourceNode& other);
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXTaskResourceNode>(*this); }

    static std::shared_ptr<QXTaskResourceNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                    platform::Error* error = nullptr) {
        return readNode<QXTaskResourceNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override;

    std::string name() const;
    int32_t type() const;

private:
    platform::XMLElement m_element;
};
