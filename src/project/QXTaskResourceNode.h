#pragma once

#include "model/QXNode.h"
#include "platform/foundation/Data.h"
#include "project/QXProjectWorkingTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXCalendarNode;
class QXReferenceNode;

// A person or machine that works on tasks (a work resource, type 1, with a calendar and a rate per hour) or a
// consumable material (type 0, with a unit label and a rate per unit). Read and written as "taskresource".
//
// Rate formats: 1 per minute, 2 per hour, 3 per day, 4 per week, 5 per month, 6 per hour, 7 per year, 8 material
// per unit. The stored rate of a work resource is always per hour; the format is the one the user sees.
class QXTaskResourceNode : public QXNode {
public:
    static constexpr int32_t MaterialType = 0;
    static constexpr int32_t WorkType = 1;
    static constexpr int64_t MaterialRateFormat = 8;

    QXTaskResourceNode() = default;
    // Copies name, address, label, type, rate and rate format; not the calendar.
    QXTaskResourceNode(const QXTaskResourceNode& other);
    std::shared_ptr<QXNode> copy() const override;
    // A new resource with a fresh identifier.
    static std::shared_ptr<QXTaskResourceNode> taskResourceWithName(const std::string& name);

    static std::shared_ptr<QXTaskResourceNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                    platform::Error* error = nullptr) {
        return readNode<QXTaskResourceNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override;

    // Resource lists ("resources.xml", root "taskresources"): the resources without identifier and calendar.
    static platform::Data resourcesXMLData(const std::vector<std::shared_ptr<QXTaskResourceNode>>& resources);
    // Null with the error for bytes that are no whole document or whose root is not "taskresources". Parsing
    // reads neither the network nor a DTD nor external entities.
    static std::optional<std::vector<std::shared_ptr<QXTaskResourceNode>>>
    resourcesWithData(const platform::Data& data, platform::Error* error = nullptr);

    const std::optional<std::string>& name() const { return m_name; }
    const std::optional<std::string>& address() const { return m_address; }
    const std::optional<std::string>& materialLabel() const { return m_materialLabel; }
    int32_t type() const { return m_type; }
    double standardRate() const { return m_standardRate; }
    int64_t standardRateFormat() const { return m_standardRateFormat; }
    std::string stringRateFormat() const { return stringForRateFormat(m_standardRateFormat); }
    std::string description() const;

    void setName(const std::optional<std::string>& name);
    void setAddress(const std::optional<std::string>& address);
    void setMaterialLabel(const std::optional<std::string>& label);
    void setType(int32_t type);
    void setStandardRate(double rate);
    void setStandardRateFormat(int64_t format);

    // The value entered in a rate format: format 8 makes a material with the value as its rate, every other
    // format a work resource with the value per hour. False, changing nothing, outside a project document,
    // for an unknown format, or when the project's working time gives no hourly value.
    bool setStandardRateWithFormat(int64_t format, double value);
    // The stored rate in the resource's format; 0 outside a project document.
    double standardRateUsingFormat() const;

    // The hourly value of a value in a format; none for an unknown format or a working time of 0.
    static std::optional<double> ratePerHour(int64_t format, double value, const QXProjectWorkingTime& working);
    // The hourly rate in a format (any unknown format counts as per hour).
    static double rateInFormat(int64_t format, double ratePerHour, const QXProjectWorkingTime& working);
    // The format of a unit text ("mo" gives 5, "h" 2, the empty text 8); none for a text that names no unit.
    static std::optional<int64_t> rateFormatForString(const std::string& text);
    // The unit text of a format from the "taskrate" table; per hour for unknown formats.
    static std::string stringForRateFormat(int64_t format);

    // Units as text: a work resource's in percent ("150%"), a material's with its label ("2.50 kg"); type -1
    // gives the empty text.
    static std::string unitAsString(double units, int32_t type, const std::string& label);
    std::string unitAsString(double units) const;

    // The calendar, resolved in the document.
    std::shared_ptr<QXCalendarNode> calendar() const;
    const std::shared_ptr<QXReferenceNode>& calendarReference() const { return m_calendarRef; }
    void setCalendarReference(const std::shared_ptr<QXReferenceNode>& reference);
    // Points the resource at the calendar (null clears it); answers the reference now held.
    std::shared_ptr<QXReferenceNode> setReferenceForCalendar(const std::shared_ptr<QXCalendarNode>& calendar);

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;
    void notifyPropertyChange(const std::string& key);

private:
    template <class Value, class Setter>
    void change(Value& field, const Value& value, const char* undoName, const char* key, Setter setter);
    QXProjectWorkingTime* projectWorkingTime(QXProjectWorkingTime& storage) const;

    std::optional<std::string> m_name;
    int32_t m_type = WorkType;
    std::optional<std::string> m_address;
    double m_standardRate = 0;
    int64_t m_standardRateFormat = 2;
    std::optional<std::string> m_materialLabel;
    std::shared_ptr<QXReferenceNode> m_calendarRef;
};
