#pragma once

#include "model/QXNode.h"
#include "utilities/HSDateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QXFilterNode;

// What a filter compares of a branch, read from a QXBranchNode unless another reader is installed
// (QXFilterNode::setBranchValuesReader).
struct QXFilterBranchValues {
    std::string title;
    // The text of the branch's note; empty without one.
    std::string note;
    std::optional<HSDateTime> beginDate;
    // The end date: the second end date when there is one, else the end date.
    std::optional<HSDateTime> endDate;
    std::vector<std::string> icons;
};

// A filter's value: none, sub-filters (groups), text, a date or icon names.
using QXFilterSubfilters = std::vector<std::shared_ptr<QXFilterNode>>;
using QXFilterIconNames = std::vector<std::string>;
using QXFilterValue = std::variant<std::monostate, QXFilterSubfilters, std::string, HSDateTime, QXFilterIconNames>;

// One filter of a document's filter set: a group of sub-filters or a test of a branch's title, note, begin
// date, end date or icons. The operator's remainder modulo 100 is the comparison; 100 to 199 negate it.
class QXFilterNode : public QXNode {
public:
    static constexpr int32_t QXFilterAggregateType = 0;
    static constexpr int32_t QXFilterBranchTitleType = 1;
    static constexpr int32_t QXFilterBranchNoteType = 2;
    static constexpr int32_t QXFilterBranchBeginDateType = 3;
    static constexpr int32_t QXFilterBranchEndDateType = 4;
    static constexpr int32_t QXFilterBranchIconsType = 5;

    QXFilterNode() = default;
    // Copies sub-filters too.
    QXFilterNode(const QXFilterNode& other);
    std::shared_ptr<QXNode> copy() const override;
    // A new filter of the type and operator, without a name or value.
    static std::shared_ptr<QXFilterNode> withTypeOp(int32_t type, int32_t op);

    static std::shared_ptr<QXFilterNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                              platform::Error* error = nullptr) {
        return readNode<QXFilterNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override;

    const std::optional<std::string>& name() const { return m_name; }
    void setName(const std::optional<std::string>& name);
    int32_t type() const { return m_type; }
    // Converts the operator and the value to the new type.
    void setType(int32_t type);
    int32_t op() const { return m_op; }
    // Clamped to what the type knows.
    void setOp(int32_t op);
    const QXFilterValue& value() const { return m_value; }
    // Converted to the type first.
    void setValue(const QXFilterValue& value);

    // Groups only (else empty).
    const QXFilterSubfilters& filters() const;
    // The icons type only (else empty).
    const QXFilterIconNames& iconNames() const;
    // Groups only: a programming error on other filters.
    void addFilter(const std::shared_ptr<QXFilterNode>& filter);
    void removeFilter(const std::shared_ptr<QXFilterNode>& filter);
    std::shared_ptr<QXFilterNode> filterForName(const std::string& name) const;
    std::shared_ptr<QXFilterNode> hasEmptyFilter() const;
    // The icons type only: a programming error on other filters.
    void addIconName(const std::string& name);
    void removeIconName(const std::string& name);

    bool isEmpty() const;
    QXFilterNode* parentFilter() const;
    // Whether the node passes; every node passes an empty filter.
    bool matchesNode(const QXNode* node) const;
    // The same for a branch's values (null: not a branch).
    bool matchesValues(const QXFilterBranchValues* branch) const;
    // The text of the value: text itself, a date's stored form, icon names joined by ",".
    static std::string textOfValue(const QXFilterValue& value);

    // How a branch's values are read; the default reads QXBranchNode, null makes no node count as a branch.
    using BranchValuesReader = std::function<std::optional<QXFilterBranchValues>(const QXNode&)>;
    // Answers the reader it replaces.
    static BranchValuesReader setBranchValuesReader(BranchValuesReader reader);

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;

    void notifyPropertyChange(const std::string& key);
    void notifyPropertyChangeOfSubfilter(const std::string& key, QXFilterNode* subfilter);

private:
    friend class QXFilterSetNode;

    void assertGroup() const;
    void assertIcons() const;
    QXFilterValue convertedValue(const QXFilterValue& value) const;
    void setValueChanging(QXFilterValue value);
    static BranchValuesReader& branchValuesReader();

    std::optional<std::string> m_name;
    int32_t m_type = 0;
    int32_t m_op = 0;
    QXFilterValue m_value;
};
