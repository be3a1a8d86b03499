#pragma once

#include "model/QXNode.h"
#include "platform/graphics/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One item of a document's legend: a colour sample or an icon, with a label. Its parent is the document node,
// which keeps the items in "legend.xml".
class QXLegendNode : public QXNode {
public:
    static constexpr int32_t QXLegendNodeColor = 1;
    static constexpr int32_t QXLegendNodeIcon = 2;

    // An undefined item (type 0), as made before reading.
    QXLegendNode() = default;
    QXLegendNode(const QXLegendNode& other);
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXLegendNode>(*this); }

    static std::shared_ptr<QXLegendNode> withColorLabel(const platform::Color& color, const std::string& label);
    static std::shared_ptr<QXLegendNode> withIconLabel(const std::string& iconId, const std::string& label);

    static std::shared_ptr<QXLegendNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                              platform::Error* error = nullptr) {
        return readNode<QXLegendNode>(parent, element, error);
    }
    // Reads "legendcoloritem" or "legendiconitem": only the item's own properties (colour, label, icon) are
    // taken from its "p" elements; empty values are skipped. The element's "uid" is not read.
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    // "legendcoloritem" for a colour item, "legendiconitem" for an icon item (also with an empty icon, so that
    // its label survives). An undefined item is a programming error.
    platform::XMLElement XMLElement() const override;

    // An undefined item is a programming error.
    int32_t type() const;
    const std::string& label() const { return m_label; }
    void setLabel(const std::string& label);
    const std::string& icon() const { return m_iconId; }
    void setIcon(const std::string& iconId);
    const std::optional<platform::Color>& color() const { return m_color; }
    // Colours are values: an equal colour changes nothing.
    void setColor(const std::optional<platform::Color>& color);

    void notifyPropertyChange(const std::string& key);

private:
    int32_t m_type = 0;
    std::optional<platform::Color> m_color;
    std::string m_iconId;
    std::string m_label;
};
