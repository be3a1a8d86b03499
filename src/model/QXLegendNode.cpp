#include "model/QXLegendNode.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"
#include "utilities/QuennixErrors.h"

namespace {

constexpr const char* PropertyPrefix = "legenditem";

void addProperty(platform::XMLElement& list, const std::string& name, const std::string& value,
                 const char* valueType = nullptr) {
    platform::XMLElement property("p");
    setStringValueForAttribute(property, std::string(PropertyPrefix) + "." + name, "n");
    setStringValueForAttribute(property, value, "v");
    if (valueType)
        setStringValueForAttribute(property, valueType, "t");
    list.addChild(property);
}

// "#RRGGBB" or "#AARRGGBB"; white for any other text.
platform::Color colorFromHexText(const std::string& text) {
    std::string_view digits = text;
    if (digits.starts_with('#'))
        digits.remove_prefix(1);
    const bool hex = (digits.size() == 6 || digits.size() == 8) &&
                     digits.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
    auto color = hex ? NSColorFromHexRGB(text) : std::nullopt;
    return color.value_or(platform::Color::whiteColor());
}

[[noreturn]] void undefinedType() {
    platform::assertionFailure("Undefined type");
}

} // namespace

QXLegendNode::QXLegendNode(const QXLegendNode& other)
    : QXNode(other), m_type(other.m_type), m_color(other.m_color), m_iconId(other.m_iconId), m_label(other.m_label) {}

std::shared_ptr<QXLegendNode> QXLegendNode::withColorLabel(const platform::Color& color, const std::string& label) {
    auto node = std::make_shared<QXLegendNode>();
    node->m_type = QXLegendNodeColor;
    node->m_color = color;
    node->m_label = label;
    return node;
}

std::shared_ptr<QXLegendNode> QXLegendNode::withIconLabel(const std::string& iconId, const std::string& label) {
    auto node = std::make_shared<QXLegendNode>();
    node->m_type = QXLegendNodeIcon;
    node->m_iconId = iconId;
    node->m_label = label;
    return node;
}

bool QXLegendNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    const std::string name = element.name();
    if (name != "legendiconitem" && name != "legendcoloritem") {
        platform::setError(error, errorWithFailureReason(platform::format(
                                      "QXLegendNode cannot be created from XML element with name %s", name.c_str())));
        return false;
    }
    auto properties = element.nodesForXPath("properties.list/p");
    if (!properties) {
        platform::setError(error, errorWithFailureReason("QXLegendNode hasn't properties"));
        return false;
    }
    m_type = name == "legendiconitem" ? QXLegendNodeIcon : QXLegendNodeColor;
    const std::string prefix = std::string(PropertyPrefix) + ".";
    for (const auto& node : *properties) {
        platform::XMLElement property = node.asElement();
        if (!property)
            continue;
        const std::string n = property.attributeValue("n").value_or(std::string());
        const std::string v = property.attributeValue("v").value_or(std::string());
        if (!n.starts_with(prefix) || v.empty())
            continue;
        // Only the item's own properties: a file never chooses which setter runs.
        const std::string key = n.substr(prefix.size());
        if (key == "color")
            m_color = colorFromHexText(v);
        else if (key == "label")
            m_label = v;
        else if (key == "icon")
            m_iconId = v;
    }
    setParentNode(parent);
    return true;
}

platform::XMLElement QXLegendNode::XMLElement() const {
    const bool isColor = type() == QXLegendNodeColor;
    platform::XMLElement element(isColor ? "legendcoloritem" : "legendiconitem");
    platform::XMLElement list("properties.list");
    if (isColor)
        addProperty(list, "color", "#" + (m_color ? NSHexRGBFromColor(m_color) : std::string("FFFFFF")), "c");
    else
        addProperty(list, "icon", m_iconId);
    if (!m_label.empty())
        addProperty(list, "label", m_label);
    element.addChild(list);
    return element;
}

int32_t QXLegendNode::type() const {
    if (m_type != QXLegendNodeColor && m_type != QXLegendNodeIcon)
        undefinedType();
    return m_type;
}

void QXLegendNode::setLabel(const std::string& label) {
    if (label == m_label)
        return;
    registerUndo(platform::localizedString("label"), this, [old = m_label](QXLegendNode& node) { node.setLabel(old); });
    m_label = label;
    notifyPropertyChange("label");
}

void QXLegendNode::setIcon(const std::string& iconId) {
    if (iconId == m_iconId)
        return;
    registerUndo(platform::localizedString("icon"), this, [old = m_iconId](QXLegendNode& node) { node.setIcon(old); });
    m_iconId = iconId;
    notifyPropertyChange("icon");
}

void QXLegendNode::setColor(const std::optional<platform::Color>& color) {
    if (color == m_color)
        return;
    registerUndo(platform::localizedString("color"), this, [old = m_color](QXLegendNode& node) { node.setColor(old); });
    m_color = color;
    notifyPropertyChange("color");
}

void QXLegendNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfLegendNodeDidChangeProperty, this, key);
}
