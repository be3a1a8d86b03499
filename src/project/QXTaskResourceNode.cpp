/*
 * Holds one project resource with its rate, label and calendar reference, and moves it to and from
 * XML, alone or as a list. A time-based rate is stored per hour whatever its format;
 * setStandardRateWithFormat() and standardRateUsingFormat() convert it with the project's working
 * time and so need a document with a project. The plain field setters go through change(), which
 * registers undo, assigns and calls notifyPropertyChange(); that tells observers first and then
 * has calendars or costs recomputed. Reading from XML assigns the fields directly and skips all
 * this.
 */
#include "project/QXTaskResourceNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/text/TextUtilities.h"
#include "platform/xml/XMLDocument.h"
#include "project/QXCalendarNode.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"
#include "utilities/QuennixErrors.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Indexed by rate format. Formats 2 and 6 share "h", so their text cannot tell them apart; the
// empty entry at 8 stands for a rate without a time unit.
const char* const RateUnitKeys[] = {"", "m", "h", "d", "w", "mo", "h", "y", ""};

std::string trimmedLowercase(const std::string& text) {
    std::string result = platform::trimmedWhitespace(text);
    // The parameter is an unsigned char because std::tolower() is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// "%.2f" without a final ".00".
std::string twoDecimals(double value) {
    // Rounding comes before the test for zeros: 1.999 becomes "2.00" and then "2", while 1.5 stays
    // "1.50".
    std::string text = platform::format("%.2f", value);
    if (text.ends_with(".00"))
        text.resize(text.size() - 3);
    return text;
}

// Keeps a missing attribute (no value) apart from one that is present but empty.
std::optional<std::string> readString(const platform::XMLElement& element, const char* name) {
    auto value = element.attributeValue(name);
    return value ? std::optional(*value) : std::nullopt;
}

} // namespace

// The calendar reference is not copied, so a copy starts without a calendar. A new field has to be
// added to this list or copies lose it.
QXTaskResourceNode::QXTaskResourceNode(const QXTaskResourceNode& other)
    : QXNode(other), m_name(other.m_name), m_type(other.m_type), m_address(other.m_address),
      m_standardRate(other.m_standardRate), m_standardRateFormat(other.m_standardRateFormat),
      m_materialLabel(other.m_materialLabel) {}

std::shared_ptr<QXNode> QXTaskResourceNode::copy() const {
    return std::make_shared<QXTaskResourceNode>(*this);
}

std::shared_ptr<QXTaskResourceNode> QXTaskResourceNode::taskResourceWithName(const std::string& name) {
    auto resource = std::make_shared<QXTaskResourceNode>();
    resource->uniqueId();
    // Assigned directly, so a new resource starts with no undo step and no notice.
    resource->m_name = name;
    return resource;
}

bool QXTaskResourceNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element,
                                            platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    m_name = readString(element, "name");
    m_materialLabel = readString(element, "material.label");
    m_address = readString(element, "email");
    m_type = intValueForAttributeValue(element, "type", 0);
    m_standardRate = doubleValueForAttributeValue(element, "standard.rate", 0);
    m_standardRateFormat = integerValueForAttributeValue(element, "standard.rate.format", 2);
    if (auto calendar = element.attributeValue("calendar.ref"); calendar && !calendar->empty()) {
        m_calendarRef = std::make_shared<QXReferenceNode>();
        // Accepts the identifier with or without its prefix: "12" and "calendar:12" both become
        // "calendar:12". XMLElement() writes it without the prefix.
        m_calendarRef->setTargetRef(calendar->starts_with("calendar:") ? *calendar : "calendar:" + *calendar);
        m_calendarRef->setParentNode(this);
    }
    return true;
}

platform::XMLElement QXTaskResourceNode::XMLElement() const {
    platform::XMLElement element = QXNode::XMLElement();
    element.setName("taskresource");
    // A resource of another type keeps only what the base class writes, under the new element
    // name; its name and rate are left out.
    if (m_type != WorkType && m_type != MaterialType)
        return element;
    element.addAttribute("name", m_name.value_or(""));
    if (m_type == WorkType && m_address)
        element.addAttribute("email", *m_address);
    if (m_type == MaterialType && m_materialLabel)
        element.addAttribute("material.label", *m_materialLabel);
    setIntValueForAttribute(element, m_type, "type");
    // The rate is written with float precision, so a double with more digits does not come back
    // exactly: 16777217 becomes 16777216.
    element.addAttribute("standard.rate", platform::shortestNumberText(static_cast<float>(m_standardRate)));
    setIntegerValueForAttribute(element, m_standardRateFormat, "standard.rate.format");
    if (m_type == WorkType && m_calendarRef) {
        // A calendar that does not resolve, as when the resource is outside a document, is written
        // as an empty attribute, which readFromXMLElement() treats as no calendar.
        auto resolved = calendar();
        element.addAttribute("calendar.ref", resolved ? resolved->uniqueId() : std::string());
    }
    return element;
}

platform::Data QXTaskResourceNode::resourcesXMLData(const std::vector<std::shared_ptr<QXTaskResourceNode>>& resources) {
    platform::XMLElement root("taskresources");
    for (const auto& resource : resources) {
        platform::XMLElement element = resource->XMLElement();
        // The list is meant to be read into other documents, where these identifiers would have no
        // meaning.
        element.removeAttributeForName("uid");
        element.removeAttributeForName("calendar.ref");
        root.addChild(element);
    }
    return platform::XMLDocument(root).XMLData();
}

std::optional<std::vector<std::shared_ptr<QXTaskResourceNode>>>
QXTaskResourceNode::resourcesWithData(const platform::Data& data, platform::Error* error) {
    // Kept apart from the caller's error, which may be null, so that a repair reported along with
    // a usable document is still noticed below.
    platform::Error parseError;
    auto document = platform::XMLDocument::withData(data, platform::XMLDocumentTidyXML, &parseError);
    // A list that had to be repaired is refused: a damaged file never reads as if whole.
    if (!document || !parseError.domain.empty() || !document.rootElement() ||
        document.rootElement().name() != "taskresources") {
        platform::setError(error, parseError.domain.empty()
                                      ? errorWithFailureReason(platform::localizedString("Invalid resources document."))
                                      : parseError);
        return std::nullopt;
    }
    std::vector<std::shared_ptr<QXTaskResourceNode>> resources;
    for (const auto& element : document.rootElement().elementsForName("taskresource")) {
        auto resource = withParentXMLElement(nullptr, element, error);
        // One unreadable resource refuses the whole list; the ones read before it are not
        // returned.
        if (!resource)
            return std::nullopt;
        // A list names no calendar of this document.
        resource->m_calendarRef.reset();
        resources.push_back(resource);
    }
    return resources;
}

std::string QXTaskResourceNode::description() const {
    // The temporaries behind c_str() live until the call ends, so the pointers hold while the text
    // is built. The cast makes the last argument match %lld on platforms where int64_t is a long.
    return platform::format("<QXTaskResourceNode %s>{name=%s,address=%s,lable=%s,type=%i,rate=%f,rateFormat=%lld}",
                            storedId().c_str(), m_name.value_or("").c_str(), m_address.value_or("").c_str(),
                            m_materialLabel.value_or("").c_str(), m_type, m_standardRate,
                            static_cast<long long>(m_standardRateFormat));
}

// Shared body of the field setters. An equal value does nothing, not even an undo step. The old
// value is captured before the assignment, and undo calls the public setter again, so it registers
// the way back and repeats the recalculation in notifyPropertyChange().
template <class Value, class Setter>
void QXTaskResourceNode::change(Value& field, const Value& value, const char* undoName, const char* key,
                                Setter setter) {
    if (field == value)
        return;
    registerUndo(undoName, this, [old = field, setter](QXTaskResourceNode& node) { (node.*setter)(old); });
    field = value;
    notifyPropertyChange(key);
}

void QXTaskResourceNode::setName(const std::optional<std::string>& name) {
    change(m_name, name, "_Task Name", "name", &QXTaskResourceNode::setName);
}

void QXTaskResourceNode::setAddress(const std::optional<std::string>& address) {
    change(m_address, address, "Task Address", "address", &QXTaskResourceNode::setAddress);
}

void QXTaskResourceNode::setMaterialLabel(const std::optional<std::string>& label) {
    change(m_materialLabel, label, "Task Material Label", "materialLabel", &QXTaskResourceNode::setMaterialLabel);
}

void QXTaskResourceNode::setType(int32_t type) {
    // The key "type" here and "standardRate" below are compared in notifyPropertyChange();
    // changing either text would stop the recalculation tied to it.
    change(m_type, type, "Task Type", "type", &QXTaskResourceNode::setType);
}

void QXTaskResourceNode::setStandardRate(double rate) {
    // Takes the rate as stored, not in the current format; setStandardRateWithFormat() converts
    // first.
    change(m_standardRate, rate, "Task Standard Rate", "standardRate", &QXTaskResourceNode::setStandardRate);
}

void QXTaskResourceNode::setStandardRateFormat(int64_t format) {
    change(m_standardRateFormat, format, "Task Standard Rate Format", "standardRateFormat",
           &QXTaskResourceNode::setStandardRateFormat);
}

// Fills the caller's storage and returns its address, so the result is valid only as long as that
// object. Null means there is no project to convert with.
QXProjectWorkingTime* QXTaskResourceNode::projectWorkingTime(QXProjectWorkingTime& storage) const {
    QXDocumentNode* document = documentNode();
    if (!document || document->timeScaleType() != QXDocumentNode::ProjectManagementTimeScale)
        return nullptr;
    auto project = document->project();
    if (!project)
        return nullptr;
    storage = project->workingTime();
    return &storage;
}

bool QXTaskResourceNode::setStandardRateWithFormat(int64_t format, double value) {
    QXProjectWorkingTime storage;
    QXProjectWorkingTime* working = projectWorkingTime(storage);
    if (!working)
        return false;
    // The conversion comes before the first setter, so an unknown format or a working time of zero
    // leaves the resource unchanged. The type is set before the rate, so the costs recomputed for
    // a new rate already see it.
    auto rate = ratePerHour(format, value, *working);
    if (!rate)
        return false;
    setType(format == MaterialRateFormat ? MaterialType : WorkType);
    setStandardRate(*rate);
    setStandardRateFormat(format);
    return true;
}

double QXTaskResourceNode::standardRateUsingFormat() const {
    QXProjectWorkingTime storage;
    QXProjectWorkingTime* working = projectWorkingTime(storage);
    return working ? rateInFormat(m_standardRateFormat, m_standardRate, *working) : 0;
}

// Working times are in minutes. With 480 a day, 80 per day gives 80 * 60 / 480 = 10 per hour; with
// 2400 a week, 52000 per year is spread over 2400 * 52 = 124800 minutes and gives 25. A period
// without minutes gives no value instead of dividing by zero.
std::optional<double> QXTaskResourceNode::ratePerHour(int64_t format, double value,
                                                      const QXProjectWorkingTime& working) {
    auto per = [value](int64_t minutes) -> std::optional<double> {
        if (minutes <= 0)
            return std::nullopt;
        return value * 60 / static_cast<double>(minutes);
    };
    switch (format) {
    case 1:
        return value * 60;
    case 2:
    case 6:
    case MaterialRateFormat:
        return value;
    case 3:
        return per(working.workingTimePerDay);
    case 4:
        return per(working.workingTimePerWeek);
    case 5:
        return per(working.workingDaysPerMonth * working.workingTimePerDay);
    case 7:
        return per(working.workingTimePerWeek * 52);
    default:
        return std::nullopt;
    }
}

// The inverse of ratePerHour(), to be kept in step with it: 10 per hour with 480 minutes a day
// gives 80 per day. Formats not listed return the stored rate as it is.
double QXTaskResourceNode::rateInFormat(int64_t format, double ratePerHour, const QXProjectWorkingTime& working) {
    auto times = [ratePerHour](int64_t minutes) { return ratePerHour * static_cast<double>(minutes) / 60; };
    switch (format) {
    case 1:
        return ratePerHour / 60;
    case 3:
        return times(working.workingTimePerDay);
    case 4:
        return times(working.workingTimePerWeek);
    case 5:
        return times(working.workingDaysPerMonth * working.workingTimePerDay);
    case 7:
        return times(working.workingTimePerWeek * 52);
    default:
        return ratePerHour;
    }
}

std::optional<int64_t> QXTaskResourceNode::rateFormatForString(const std::string& text) {
    const std::string unit = trimmedLowercase(text);
    if (unit.empty())
        return MaterialRateFormat;
    // Compares with the localized unit names and takes the first match, so the hour unit always
    // reads as 2 and never as 6.
    for (int64_t format = 1; format <= 7; ++format)
        if (unit == trimmedLowercase(stringForRateFormat(format)))
            return format;
    return std::nullopt;
}

std::string QXTaskResourceNode::stringForRateFormat(int64_t format) {
    // Formats outside 1 to 8 fall back to hours, which also keeps the index within the array.
    const char* key = format >= 1 && format <= 8 ? RateUnitKeys[format] : "h";
    if (*key == '\0')
        return {};
    return platform::Bundle::main().localizedString(key, key, "taskrate");
}

std::string QXTaskResourceNode::unitAsString(double units, int32_t type, const std::string& label) {
    if (type == -1)
        return {};
    // Clamped before the percent is formed: for work, 0.5 gives "50%" and a negative value "0%".
    // Other types show the amount itself, so 2.5 with the label "kg" gives "2.50 kg".
    units = std::clamp(units, 0.0, 1e9);
    if (type == WorkType)
        return twoDecimals(units * 100) + "%";
    std::string text = twoDecimals(units);
    if (!label.empty())
        text += " " + label;
    return text;
}

std::string QXTaskResourceNode::unitAsString(double units) const {
    return unitAsString(units, m_type, m_materialLabel.value_or(""));
}

std::shared_ptr<QXCalendarNode> QXTaskResourceNode::calendar() const {
    if (!m_calendarRef || !documentNode())
        return nullptr;
    auto target = m_calendarRef->targetValueWithDocumentNode(documentNode());
    // A target that is not a node, or is a node of another kind, gives null.
    auto* node = std::get_if<std::shared_ptr<QXNode>>(&target);
    return node ? std::dynamic_pointer_cast<QXCalendarNode>(*node) : nullptr;
}

void QXTaskResourceNode::setCalendarReference(const std::shared_ptr<QXReferenceNode>& reference) {
    const std::string oldTarget = m_calendarRef ? m_calendarRef->targetRef() : std::string();
    const std::string newTarget = reference ? reference->targetRef() : std::string();
    // References are compared by target, so a new object with the same target is not taken over.
    // The second test tells no reference from one whose target is empty.
    if (oldTarget == newTarget && (m_calendarRef != nullptr) == (reference != nullptr))
        return;
    registerUndo("_setCalendarReference", this,
                 [old = m_calendarRef](QXTaskResourceNode& node) { node.setCalendarReference(old); });
    if (auto old = std::exchange(m_calendarRef, reference))
        old->setParentNode(nullptr);
    if (m_calendarRef)
        m_calendarRef->setParentNode(this);
    notifyPropertyChange("calendar");
}

// Returns the reference held after the call, which is null once the calendar is cleared.
std::shared_ptr<QXReferenceNode>
QXTaskResourceNode::setReferenceForCalendar(const std::shared_ptr<QXCalendarNode>& calendar) {
    if (!calendar) {
        setCalendarReference(nullptr);
        return m_calendarRef;
    }
    const std::string& identifier = calendar->uniqueId();
    if (!m_calendarRef || !m_calendarRef->targetRef().ends_with(identifier)) {
        auto reference = std::make_shared<QXReferenceNode>();
        reference->setTargetRef("calendar:" + identifier);
        setCalendarReference(reference);
    }
    return m_calendarRef;
}

void QXTaskResourceNode::attachToDocumentNode(QXDocumentNode* document) {
    QXNode::attachToDocumentNode(document);
    if (m_calendarRef && document)
        m_calendarRef->attachToDocumentNode(document);
}

void QXTaskResourceNode::detachFromDocumentNode() {
    if (m_calendarRef)
        m_calendarRef->detachFromDocumentNode();
    QXNode::detachFromDocumentNode();
}

// Clears the reference without an undo step or a notice, unlike setCalendarReference().
void QXTaskResourceNode::detachChildNode(QXNode* child) {
    if (m_calendarRef.get() == child)
        m_calendarRef.reset();
}

void QXTaskResourceNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfTaskResourceNodeDidChangeProperty, this, key);
    // Observers have been told by now, so they hear of the change before calendars or costs are
    // recomputed. Documents with another time scale stop here.
    QXDocumentNode* document = documentNode();
    if (!document || document->timeScaleType() != QXDocumentNode::ProjectManagementTimeScale)
        return;
    // A resource that stops or starts working loses or gains its calendar; a new rate changes every cost.
    if (key == "type") {
        if (auto project = document->project())
            project->evaluateCalendars();
    } else if (key == "standardRate") {
        QXTaskNode::updateCostsOfDocument(*document);
    }
}
