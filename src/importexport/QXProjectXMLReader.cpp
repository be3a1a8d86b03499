#include "importexport/QXProjectXMLReader.h"

#include "importexport/QXIntermediateXML.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLTextWriter.h"
#include "utilities/QuennixErrors.h"

#include <libxml/xpath.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::string_view ProjectURI = "http://schemas.microsoft.com/project";

// An element of the file with its child elements of the format's namespace, by local name; their texts are read
// once, when first asked for.
class Node {
public:
    Node() = default;
    explicit Node(const platform::XMLElement& element) : m_element(element) {
        for (auto& child : element.childElements())
            if (child.URI() == ProjectURI)
                m_children.push_back({child.localName(), child, {}});
    }

    const platform::XMLElement& element() const { return m_element; }
    bool has(std::string_view name) const { return find(name) != nullptr; }
    // The text of the first child of the name; empty when there is none.
    const std::string& text(std::string_view name) const {
        static const std::string none;
        const Child* child = find(name);
        return child ? textOf(*child) : none;
    }
    // Whether a child of the name has that text, or has another.
    bool any(std::string_view name, std::string_view value) const {
        return std::any_of(m_children.begin(), m_children.end(),
                           [&](const Child& child) { return child.name == name && textOf(child) == value; });
    }
    bool anyOther(std::string_view name, std::string_view value) const {
        return std::any_of(m_children.begin(), m_children.end(),
                           [&](const Child& child) { return child.name == name && textOf(child) != value; });
    }
    // The texts of every child of the name.
    std::vector<std::string> texts(std::string_view name) const {
        std::vector<std::string> found;
        for (const auto& child : m_children)
            if (child.name == name)
                found.push_back(textOf(child));
        return found;
    }
    std::vector<Node> children(std::string_view name) const {
        std::vector<Node> found;
        for (const auto& child : m_children)
            if (child.name == name)
                found.emplace_back(child.element);
        return found;
    }

private:
    struct Child {
        std::string name;
        platform::XMLElement element;
        mutable std::optional<std::string> text;
    };

    const Child* find(std::string_view name) const {
        for (const auto& child : m_children)
            if (child.name == name)
                return &child;
        return nullptr;
    }
    static const std::string& textOf(const Child& child) {
        if (!child.text)
            child.text = child.element.stringValue();
        return *child.text;
    }

    platform::XMLElement m_element;
    std::vector<Child> m_children;
};

// Numbers read and written by XPath's rules: surrounding white space allowed, "NaN" for what is no number,
// integers without a fraction.
double number(const std::string& text) {
    return xmlXPathCastStringToNumber(reinterpret_cast<const xmlChar*>(text.c_str()));
}

std::string numberText(double value) {
    xmlChar* text = xmlXPathCastNumberToString(value);
    std::string result = text ? reinterpret_cast<const char*>(text) : "NaN";
    xmlFree(text);
    return result;
}

// "0" followed by the text, as a number: 0 for a missing or empty value.
std::string zeroPrefixedNumber(const std::string& text) {
    return numberText(number("0" + text));
}

// Halves round up, towards positive infinity.
double rounded(double value) {
    if (std::isnan(value) || std::isinf(value))
        return value;
    double result = std::floor(value);
    return value - result >= 0.5 ? result + 1 : result;
}

// At least two digits.
std::string twoDigits(double value) {
    if (std::isnan(value))
        return "NaN";
    std::string text = numberText(value);
    return text.size() < 2 ? "0" + text : text;
}

// Tenths of minutes as a duration text "PT%iH%02iM%02iS"; a negative span carries its sign on every component.
std::string durationText(double tenths) {
    const double signedSeconds = rounded(tenths * 6);
    const std::string sign = signedSeconds < 0 ? "-" : "";
    const double seconds = std::fabs(signedSeconds);
    return "PT" + sign + numberText(std::floor(seconds / 3600)) + "H" + sign +
           twoDigits(std::floor(std::fmod(seconds, 3600) / 60)) + "M" + sign + twoDigits(std::fmod(seconds, 60)) + "S";
}

const char* flag(bool value) {
    return value ? "1" : "0";
}

class Reader {
public:
    explicit Reader(const platform::XMLDocument& source) {
        auto root = source.rootElement();
        m_isProject = root && root.URI() == ProjectURI && root.localName() == "Project";
        if (!m_isProject)
            return;
        m_project = Node(root);
        for (const auto& tasks : m_project.children("Tasks")) {
            const size_t first = m_tasks.size();
            for (auto& element : tasks.children("Task"))
                m_tasks.emplace_back().node = std::move(element);
            nest(first);
        }
        for (const auto& task : m_tasks)
            for (auto& uid : task.node.texts("UID"))
                m_taskUIDs.insert(std::move(uid));
        for (const auto& resources : m_project.children("Resources"))
            for (auto& element : resources.children("Resource"))
                m_resources.push_back(std::move(element));
        for (size_t i = 0; i < m_resources.size(); ++i)
            if (m_resources[i].has("Name"))
                for (auto& uid : m_resources[i].texts("UID"))
                    m_namedResources.try_emplace(std::move(uid), i);
        for (const auto& assignments : m_project.children("Assignments"))
            for (auto& element : assignments.children("Assignment"))
                m_assignments.push_back(std::move(element));
        for (size_t i = 0; i < m_assignments.size(); ++i)
            for (auto& uid : m_assignments[i].texts("TaskUID")) {
                auto& list = m_assignmentsOfTask[std::move(uid)];
                if (list.empty() || list.back() != i)
                    list.push_back(i);
            }
        // Bar colours: the custom fields whose aliases name them, the first of each list of definitions.
        for (const auto& definitions : m_project.children("ExtendedAttributes")) {
            bool fill = false, border = false;
            for (const auto& definition : definitions.children("ExtendedAttribute")) {
                for (auto [alias, found, fields] : {std::tuple{"Task Fill Color", &fill, &m_fillFields},
                                                    std::tuple{"Task Border Color", &border, &m_borderFields}})
                    if (!*found && definition.any("Alias", alias)) {
                        *found = true;
                        for (auto& field : definition.texts("FieldID"))
                            fields->insert(std::move(field));
                    }
            }
        }
    }

    platform::XMLDocument write(platform::Error* error) {
        using namespace QXIntermediateXML;
        m_out.startElement(qualifiedName(RootName));
        m_out.addNamespace(Prefix, NamespaceURI);
        m_out.addAttribute("Time", "ProjectManagement");
        m_out.startElement(qualifiedName("Roots"));
        for (size_t i = 0; i < m_tasks.size(); ++i)
            if (!m_tasks[i].blank && (m_tasks[i].isRootLevel || !m_tasks[i].node.has("OutlineLevel")))
                if (!writeTree(i)) {
                    if (error)
                        *error = errorWithFailureReason("The outline of the project is nested deeper than " +
                                                        std::to_string(QXProjectXMLReader::MaximumOutlineDepth) +
                                                        " levels.");
                    return {};
                }
        m_out.endElement();
        if (m_isProject) {
            writeTaskResources();
            writeProject();
        }
        m_out.endElement();
        return platform::XMLDocument::withData(m_out.data(), platform::XMLNodeOptionsNone, error);
    }

private:
    struct Task {
        Node node;
        bool blank = false;
        bool isRootLevel = false; // an outline level of exactly "1"
        double level = NAN;
        std::vector<size_t> children;
    };

    // Each task's parent is the nearest earlier task of a lower outline level: the open tasks, levels rising,
    // stay on a stack. A blank row is nobody's child or parent; a task without a numeric level neither.
    void nest(size_t first) {
        std::vector<size_t> open;
        for (size_t i = first; i < m_tasks.size(); ++i) {
            auto& task = m_tasks[i];
            task.blank = task.node.any("IsNull", "1");
            task.isRootLevel = task.node.any("OutlineLevel", "1");
            task.level = task.node.has("OutlineLevel") ? number(task.node.text("OutlineLevel")) : NAN;
            if (task.blank || std::isnan(task.level))
                continue;
            while (!open.empty() && !(m_tasks[open.back()].level < task.level))
                open.pop_back();
            if (!open.empty())
                m_tasks[open.back()].children.push_back(i);
            open.push_back(i);
        }
    }

    // The task's branch with the branches of its subtasks, depth first without recursion; false when it nests
    // too deep.
    bool writeTree(size_t root) {
        struct Open {
            size_t task;
            size_t next; // the next child to look at
        };
        std::vector<Open> open;
        writeTask(root);
        open.push_back({root, 0});
        while (!open.empty()) {
            auto& top = open.back();
            const auto& task = m_tasks[top.task];
            if (top.next < task.children.size()) {
                const size_t child = task.children[top.next++];
                if (m_tasks[child].level != task.level + 1)
                    continue;
                if (open.size() >= QXProjectXMLReader::MaximumOutlineDepth)
                    return false;
                writeTask(child);
                open.push_back({child, 0});
                continue;
            }
            if (!task.children.empty() && task.node.has("OutlineLevel"))
                m_out.endElement(); // SubBranches
            m_out.endElement();     // Branch
            open.pop_back();
        }
        return true;
    }

    // The task's branch up to its subtasks: Branch and, where it has any, SubBranches stay open.
    void writeTask(size_t index) {
        using QXIntermediateXML::qualifiedName;
        const auto& task = m_tasks[index];
        const Node& node = task.node;
        std::vector<size_t> assignments;
        for (const auto& uid : node.texts("UID"))
            if (auto found = m_assignmentsOfTask.find(uid); found != m_assignmentsOfTask.end())
                assignments.insert(assignments.end(), found->second.begin(), found->second.end());
        std::sort(assignments.begin(), assignments.end());
        assignments.erase(std::unique(assignments.begin(), assignments.end()), assignments.end());

        m_out.startElement(qualifiedName("Branch"));
        m_out.addAttribute("Id", node.text("UID"));
        m_out.addAttribute("PercentComplete", zeroPrefixedNumber(node.text("PercentComplete")));
        if (node.has("Priority"))
            m_out.addAttribute("Priority", node.text("Priority"));
        if (isSplit(assignments))
            m_out.addAttribute("Split", "1");
        m_out.startElement(qualifiedName("BranchText"));
        m_out.addText(node.text("Name"));
        m_out.endElement();
        if (node.has("Start") || node.has("Finish"))
            writeTimeInfo(node);
        writeAssignments(assignments);
        if (!std::all_of(node.text("Notes").begin(), node.text("Notes").end(),
                         [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })) {
            m_out.startElement(qualifiedName("BranchResources"));
            m_out.startElement(qualifiedName("ResourceItem"));
            m_out.startElement(qualifiedName("ASCIIText"));
            m_out.addAttribute("Name", "Notes");
            m_out.addText(node.text("Notes"));
            m_out.endElement();
            m_out.endElement();
            m_out.endElement();
        }
        if (!task.children.empty() && node.has("OutlineLevel"))
            m_out.startElement(qualifiedName("SubBranches"));
    }

    // Work that stops (a period of no work) and goes on later in the same assignment.
    bool isSplit(const std::vector<size_t>& assignments) const {
        for (size_t index : assignments) {
            bool stopped[2] = {false, false};
            for (const auto& data : m_assignments[index].children("TimephasedData"))
                for (int type = 0; type < 2; ++type) {
                    if (!data.any("Type", type == 0 ? "1" : "2"))
                        continue;
                    if (stopped[type] && data.anyOther("Value", "PT0H0M0S"))
                        return true;
                    if (data.any("Value", "PT0H0M0S"))
                        stopped[type] = true;
                }
        }
        return false;
    }

    void writeTimeInfo(const Node& node) {
        using QXIntermediateXML::qualifiedName;
        m_out.startElement(qualifiedName("TimeInfo"));
        if (node.has("Start"))
            m_out.addAttribute("Start", node.text("Start"));
        if (node.has("Finish"))
            m_out.addAttribute("End", node.text("Finish"));
        m_out.startElement(qualifiedName("Task"));
        m_out.addAttribute("DurationFormat", node.text("DurationFormat"));
        m_out.addAttribute("Duration", node.text("Duration"));
        m_out.addAttribute("Milestone", flag(node.any("Milestone", "1")));
        m_out.addAttribute("ConstraintType", zeroPrefixedNumber(node.text("ConstraintType")));
        m_out.addAttribute("Cost", numberText(number("0" + node.text("Cost")) / 100));
        m_out.addAttribute("EffortDriven", flag(node.any("EffortDriven", "1")));
        for (const auto& [name, attribute] : {std::pair{"CreateDate", "CreateDate"},
                                              std::pair{"ConstraintDate", "ConstraintDate"},
                                              std::pair{"Deadline", "Deadline"}})
            if (node.has(name))
                m_out.addAttribute(attribute, node.text(name));
        if (node.any("Active", "0"))
            m_out.addAttribute("Active", "0");
        if (node.any("Manual", "1"))
            m_out.addAttribute("Manual", "1");
        if (node.has("Contact"))
            m_out.addAttribute("Contact", node.text("Contact"));
        writeColour(node, "FillColor", m_fillFields);
        writeColour(node, "BorderColor", m_borderFields);
        writeLinks(node);
        m_out.endElement();
        m_out.endElement();
    }

    // The value of the task's first custom field that the definitions name, unless empty.
    void writeColour(const Node& node, const char* attribute, const std::unordered_set<std::string>& fields) {
        if (fields.empty())
            return;
        for (const auto& field : node.children("ExtendedAttribute")) {
            const auto identifiers = field.texts("FieldID");
            if (std::none_of(identifiers.begin(), identifiers.end(),
                             [&](const std::string& identifier) { return fields.count(identifier) > 0; }))
                continue;
            if (field.anyOther("Value", ""))
                m_out.addAttribute(attribute, field.text("Value"));
            return;
        }
    }

    // Links to tasks of the file, with their lags: in percent of the predecessor's duration for the percent
    // formats, else as durations.
    void writeLinks(const Node& node) {
        using QXIntermediateXML::qualifiedName;
        bool opened = false;
        for (const auto& link : node.children("PredecessorLink")) {
            const auto predecessors = link.texts("PredecessorUID");
            if (std::none_of(predecessors.begin(), predecessors.end(),
                             [&](const std::string& uid) { return m_taskUIDs.count(uid) > 0; }))
                continue;
            if (!opened)
                m_out.startElement(qualifiedName("Predecessors"));
            opened = true;
            m_out.startElement(qualifiedName("TaskRelation"));
            m_out.addAttribute("Predecessor", link.text("PredecessorUID"));
            m_out.addAttribute("Type", link.has("Type") ? link.text("Type") : "1");
            const double format = number("0" + link.text("LagFormat"));
            const double given = link.has("LinkLag") ? number(link.text("LinkLag")) : NAN;
            // The lag goes through its text form once, as it always has.
            const double lag = number(std::isnan(given) ? "0" : numberText(given));
            m_out.addAttribute("LagFormat", numberText(format));
            const bool percent = format == 19 || format == 20 || format == 51 || format == 52;
            m_out.addAttribute("LinkLag", percent ? numberText(rounded(lag / 10)) : durationText(lag));
            m_out.endElement();
        }
        if (opened)
            m_out.endElement();
    }

    // Assignments to named resources other than the placeholder resource -65535.
    void writeAssignments(const std::vector<size_t>& assignments) {
        using QXIntermediateXML::qualifiedName;
        bool opened = false;
        for (size_t index : assignments) {
            const Node& assignment = m_assignments[index];
            if (!assignment.anyOther("ResourceUID", "-65535"))
                continue;
            std::optional<size_t> resource;
            for (const auto& uid : assignment.texts("ResourceUID"))
                if (auto found = m_namedResources.find(uid); found != m_namedResources.end())
                    resource = std::min(resource.value_or(found->second), found->second);
            if (!resource)
                continue;
            if (!opened)
                m_out.startElement(qualifiedName("Resources"));
            opened = true;
            m_out.startElement(qualifiedName("Resource"));
            m_out.addAttribute("Units", zeroPrefixedNumber(assignment.text("Units")));
            if (assignment.has("Work"))
                m_out.addAttribute("Work", assignment.text("Work"));
            m_out.addText(m_resources[*resource].text("Name"));
            m_out.endElement();
        }
        if (opened)
            m_out.endElement();
    }

    void writeTaskResources() {
        using QXIntermediateXML::qualifiedName;
        bool opened = false;
        for (const auto& resource : m_resources) {
            if (!resource.has("Name"))
                continue;
            if (!opened)
                m_out.startElement(qualifiedName("TaskResources"));
            opened = true;
            m_out.startElement(qualifiedName("Resource"));
            m_out.addAttribute("Name", resource.text("Name"));
            m_out.addAttribute("StandardRate", zeroPrefixedNumber(resource.text("StandardRate")));
            m_out.addAttribute("Type", resource.any("Type", "1") ? "1" : "0");
            for (const auto& [name, attribute] : {std::pair{"EmailAddress", "Email"},
                                                  std::pair{"MaterialLabel", "MaterialLabel"},
                                                  std::pair{"StandardRateFormat", "StandardRateFormat"}})
                if (resource.has(name))
                    m_out.addAttribute(attribute, resource.text(name));
            m_out.endElement();
        }
        if (opened)
            m_out.endElement();
    }

    void writeProject() {
        using QXIntermediateXML::qualifiedName;
        const Node& project = m_project;
        m_out.startElement(qualifiedName("Project"));
        m_out.addAttribute("WorkingTimePerDay", project.text("MinutesPerDay"));
        m_out.addAttribute("WorkingTimePerWeek", project.text("MinutesPerWeek"));
        m_out.addAttribute("WorkingDaysPerMonth", project.text("DaysPerMonth"));
        m_out.addAttribute("WeekStartDay", project.text("WeekStartDay"));
        for (const char* name : {"DefaultStartTime", "DefaultFinishTime"})
            if (project.has(name))
                m_out.addAttribute(name, project.text(name));
        if (project.any("ScheduleFromStart", "0"))
            m_out.addAttribute("FinishDate", project.text("FinishDate"));
        else
            m_out.addAttribute("StartDate", project.text("StartDate"));
        for (const auto& [name, attribute] : {std::pair{"DurationFormat", "DefaultDurationFormat"},
                                              std::pair{"CurrencySymbol", "CurrencySymbol"},
                                              std::pair{"CurrencySymbolPosition", "CurrencySymbolMode"},
                                              std::pair{"CurrencyDigits", "CurrencyDecimals"}})
            if (project.has(name))
                m_out.addAttribute(attribute, project.text(name));

        std::vector<Node> calendars;
        for (const auto& list : project.children("Calendars"))
            for (auto& calendar : list.children("Calendar"))
                calendars.push_back(std::move(calendar));
        // The project's calendar is the first of the file.
        const Node* projectCalendar = calendars.empty() ? nullptr : &calendars.front();
        if (projectCalendar) {
            writeCalendar(*projectCalendar, projectCalendar->text("Name"), nullptr);
            writeResourceCalendars(calendars, *projectCalendar);
        }
        m_out.endElement();
    }

    // Each named resource on a calendar of its own gets that calendar, named after it, with what the calendar
    // takes from a base calendar other than the project's written out.
    void writeResourceCalendars(const std::vector<Node>& calendars, const Node& projectCalendar) {
        using QXIntermediateXML::qualifiedName;
        const auto projectUIDs = projectCalendar.texts("UID");
        auto otherThanProject = [&](const Node& calendar) {
            for (const auto& uid : calendar.texts("UID"))
                for (const auto& projectUID : projectUIDs)
                    if (uid != projectUID)
                        return true;
            return false;
        };
        auto firstWithUID = [&](const std::vector<std::string>& uids, bool notProject) -> const Node* {
            for (const auto& calendar : calendars) {
                if (notProject && !otherThanProject(calendar))
                    continue;
                for (const auto& uid : calendar.texts("UID"))
                    if (std::find(uids.begin(), uids.end(), uid) != uids.end())
                        return &calendar;
            }
            return nullptr;
        };
        bool opened = false;
        for (const auto& resources : m_project.children("Resources"))
            for (const auto& resource : resources.children("Resource")) {
                if (!resource.anyOther("Name", "") || !firstWithUID(resource.texts("CalendarUID"), true))
                    continue;
                const Node* own = firstWithUID(resource.texts("CalendarUID"), false);
                if (!own)
                    continue;
                if (!opened)
                    m_out.startElement(qualifiedName("Calendars"));
                opened = true;
                writeCalendar(*own, resource.text("Name"), firstWithUID(own->texts("BaseCalendarUID"), true));
            }
        if (opened)
            m_out.endElement();
    }

    // Week days 1 (Sunday) to 7 (Saturday) become 6 and 0 (Monday) to 5; day type 0 is an exception period.
    // Newer files list each exception twice, as dated week days and as exceptions: the latter are taken. The
    // base calendar's entries come first, so that the calendar's own exceptions win.
    void writeCalendar(const Node& calendar, const std::string& name, const Node* base) {
        using QXIntermediateXML::qualifiedName;
        auto weekDays = [](const Node& of) {
            std::vector<Node> days;
            for (const auto& list : of.children("WeekDays"))
                for (auto& day : list.children("WeekDay"))
                    days.push_back(std::move(day));
            return days;
        };
        auto exceptions = [](const Node& of) {
            std::vector<Node> found;
            for (const auto& list : of.children("Exceptions"))
                for (auto& exception : list.children("Exception"))
                    found.push_back(std::move(exception));
            return found;
        };
        auto periods = [](std::vector<Node> list) {
            list.erase(std::remove_if(list.begin(), list.end(), [](const Node& item) { return !item.has("TimePeriod"); }),
                       list.end());
            return list;
        };
        // Dated week days are left out where the calendar lists exceptions.
        auto undated = [](std::vector<Node> days, bool hasExceptions) {
            if (hasExceptions)
                days.erase(std::remove_if(days.begin(), days.end(), [](const Node& day) { return day.any("DayType", "0"); }),
                           days.end());
            return days;
        };
        const auto ownExceptions = exceptions(calendar);
        const auto ownDays = weekDays(calendar);
        const auto days = undated(ownDays, !ownExceptions.empty());
        std::vector<Node> inherited, baseExceptions;
        if (base) {
            const auto baseAll = exceptions(*base);
            std::unordered_set<std::string> ownTypes;
            for (const auto& day : ownDays)
                for (auto& type : day.texts("DayType"))
                    ownTypes.insert(std::move(type));
            for (auto& day : undated(weekDays(*base), !baseAll.empty())) {
                const auto types = day.texts("DayType");
                if (day.any("DayType", "0") ||
                    std::none_of(types.begin(), types.end(), [&](const std::string& type) { return ownTypes.count(type); }))
                    inherited.push_back(std::move(day));
            }
            baseExceptions = periods(baseAll);
        }
        const auto ownPeriods = periods(ownExceptions);

        m_out.startElement(qualifiedName("Calendar"));
        m_out.addAttribute("BaseCalendar", flag(calendar.any("IsBaseCalendar", "1")));
        m_out.addAttribute("Name", name);
        if (!days.empty() || !inherited.empty() || !baseExceptions.empty() || !ownPeriods.empty()) {
            m_out.startElement(qualifiedName("WeekDays"));
            for (const auto& day : inherited)
                writeWeekDay(day);
            for (const auto& exception : baseExceptions)
                writeException(exception);
            for (const auto& day : days)
                writeWeekDay(day);
            for (const auto& exception : ownPeriods)
                writeException(exception);
            m_out.endElement();
        }
        m_out.endElement();
    }

    void writeWeekDay(const Node& day) {
        m_out.startElement(QXIntermediateXML::qualifiedName("WeekDay"));
        m_out.addAttribute("DayWorking", flag(day.any("DayWorking", "1")));
        m_out.addAttribute("DayType", day.any("DayType", "0")
                                          ? std::string("-1")
                                          : numberText(std::fmod((day.has("DayType") ? number(day.text("DayType")) : NAN) + 5, 7)));
        writeHours(day);
        m_out.endElement();
    }

    void writeException(const Node& exception) {
        m_out.startElement(QXIntermediateXML::qualifiedName("WeekDays"));
        m_out.addAttribute("DayType", "-1");
        m_out.addAttribute("DayWorking", flag(exception.any("DayWorking", "1")));
        writeHours(exception);
        m_out.endElement();
    }

    // The periods of a day or an exception, then its working times.
    void writeHours(const Node& day) {
        using QXIntermediateXML::qualifiedName;
        for (const auto& period : day.children("TimePeriod")) {
            m_out.startElement(qualifiedName("TimePeriod"));
            m_out.addAttribute("FromDate", period.text("FromDate"));
            m_out.addAttribute("ToDate", period.text("ToDate"));
            m_out.endElement();
        }
        for (const auto& times : day.children("WorkingTimes")) {
            m_out.startElement(qualifiedName("WorkingTimes"));
            for (const auto& time : times.children("WorkingTime"))
                if (time.has("FromTime")) {
                    m_out.startElement(qualifiedName("WorkingTime"));
                    m_out.addAttribute("FromTime", time.text("FromTime"));
                    m_out.addAttribute("ToTime", time.text("ToTime"));
                    m_out.endElement();
                }
            m_out.endElement();
        }
    }

    bool m_isProject = false;
    Node m_project;
    std::vector<Task> m_tasks;
    std::unordered_set<std::string> m_taskUIDs;
    std::vector<Node> m_resources;
    // A resource UID → the first resource of that UID with a name.
    std::unordered_map<std::string, size_t> m_namedResources;
    std::vector<Node> m_assignments;
    // A task UID → its assignments, in file order.
    std::unordered_map<std::string, std::vector<size_t>> m_assignmentsOfTask;
    std::unordered_set<std::string> m_fillFields, m_borderFields;
    platform::XMLTextWriter m_out;
};

} // namespace

platform::XMLDocument QXProjectXMLReader::intermediateXML(const platform::XMLDocument& source,
                                                          platform::Error* error) {
    return Reader(source).write(error);
}
