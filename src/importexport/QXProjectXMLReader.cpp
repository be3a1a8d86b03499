#include "importexport/QXProjectXMLReader.h"

#include "importexport/QXIntermediateXML.h"
#include "platform/foundation/TextHash.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLDocumentBuilder.h"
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

std::string_view readerView(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// An element of the file with its child elements of the format's namespace, by local name. The file's tree is
// only read, straight from its nodes, so that a task costs no handle per element; texts are views into the
// tree, made once where an element holds more than one piece of text.
class Node {
public:
    Node() = default;
    explicit Node(xmlNodePtr element) : m_element(element) {
        auto ofFormat = [](xmlNodePtr child) {
            return child->type == XML_ELEMENT_NODE && child->ns && readerView(child->ns->href) == ProjectURI;
        };
        size_t count = 0;
        for (xmlNodePtr child = element->children; child; child = child->next)
            count += ofFormat(child);
        m_children.reserve(count);
        for (xmlNodePtr child = element->children; child; child = child->next)
            if (ofFormat(child))
                m_children.push_back({readerView(child->name), child, {}});
    }

    xmlNodePtr element() const { return m_element; }
    bool has(std::string_view name) const { return find(name) != nullptr; }
    size_t count(std::string_view name) const {
        return static_cast<size_t>(
            std::count_if(m_children.begin(), m_children.end(), [&](const Child& child) { return child.name == name; }));
    }
    // The text of the first child of the name; empty when there is none.
    std::string_view text(std::string_view name) const {
        const Child* child = find(name);
        return child ? textOf(*child) : std::string_view();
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
    std::vector<std::string_view> texts(std::string_view name) const {
        std::vector<std::string_view> found;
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
        std::string_view name;
        xmlNodePtr element;
        mutable std::shared_ptr<const std::string> joined; // the text of an element with several pieces of it
    };

    const Child* find(std::string_view name) const {
        for (const auto& child : m_children)
            if (child.name == name)
                return &child;
        return nullptr;
    }
    // All the text inside the element, as XMLNode::stringValue gives it.
    static std::string_view textOf(const Child& child) {
        xmlNodePtr content = child.element->children;
        if (!content)
            return {};
        if (!content->next && (content->type == XML_TEXT_NODE || content->type == XML_CDATA_SECTION_NODE))
            return readerView(content->content);
        if (!child.joined) {
            xmlChar* text = xmlNodeGetContent(child.element);
            child.joined = std::make_shared<const std::string>(text ? reinterpret_cast<const char*>(text) : "");
            xmlFree(text);
        }
        return *child.joined;
    }

    xmlNodePtr m_element = nullptr;
    std::vector<Child> m_children;
};

using platform::TextMap;
using platform::TextSet;

// Numbers read and written by XPath's rules: surrounding white space allowed, "NaN" for what is no number,
// integers without a fraction.
double number(std::string_view text) {
    const std::string terminated(text);
    return xmlXPathCastStringToNumber(reinterpret_cast<const xmlChar*>(terminated.c_str()));
}

std::string readerNumberText(double value) {
    xmlChar* text = xmlXPathCastNumberToString(value);
    std::string result = text ? reinterpret_cast<const char*>(text) : "NaN";
    xmlFree(text);
    return result;
}

// "0" followed by the text, as a number: 0 for a missing or empty value.
std::string zeroPrefixedNumber(std::string_view text) {
    return readerNumberText(number("0" + std::string(text)));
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
    std::string text = readerNumberText(value);
    return text.size() < 2 ? "0" + text : text;
}

// Tenths of minutes as a duration text "PT%iH%02iM%02iS"; a negative span carries its sign on every component.
std::string readerDurationText(double tenths) {
    const double signedSeconds = rounded(tenths * 6);
    const std::string sign = signedSeconds < 0 ? "-" : "";
    const double seconds = std::fabs(signedSeconds);
    return "PT" + sign + readerNumberText(std::floor(seconds / 3600)) + "H" + sign +
           twoDigits(std::floor(std::fmod(seconds, 3600) / 60)) + "M" + sign + twoDigits(std::fmod(seconds, 60)) + "S";
}

const char* flag(bool value) {
    return value ? "1" : "0";
}

class Reader {
public:
    explicit Reader(const platform::XMLDocument& source) {
        xmlNodePtr root = source.rootElement().xmlNode();
        m_isProject =
            root && root->ns && readerView(root->ns->href) == ProjectURI && readerView(root->name) == "Project";
        if (!m_isProject)
            return;
        m_project = Node(root);
        const auto lists = m_project.children("Tasks");
        size_t taskCount = 0;
        for (const auto& tasks : lists)
            taskCount += tasks.count("Task");
        m_tasks.reserve(taskCount);
        for (const auto& tasks : lists) {
            const size_t first = m_tasks.size();
            for (auto& element : tasks.children("Task"))
                m_tasks.emplace_back().node = std::move(element);
            nest(first);
        }
        for (const auto& task : m_tasks)
            for (auto uid : task.node.texts("UID"))
                m_taskUIDs.emplace(uid);
        for (const auto& resources : m_project.children("Resources"))
            for (auto& element : resources.children("Resource"))
                m_resources.push_back(std::move(element));
        for (size_t i = 0; i < m_resources.size(); ++i)
            if (m_resources[i].has("Name"))
                for (auto uid : m_resources[i].texts("UID"))
                    m_namedResources.try_emplace(std::string(uid), i);
        for (const auto& assignments : m_project.children("Assignments"))
            for (auto& element : assignments.children("Assignment"))
                m_assignments.push_back(std::move(element));
        for (size_t i = 0; i < m_assignments.size(); ++i)
            for (auto uid : m_assignments[i].texts("TaskUID")) {
                auto found = m_assignmentsOfTask.find(uid);
                if (found == m_assignmentsOfTask.end())
                    found = m_assignmentsOfTask.emplace(uid, std::vector<size_t>()).first;
                auto& list = found->second;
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
                        for (auto field : definition.texts("FieldID"))
                            fields->emplace(field);
                    }
            }
        }
    }

    // The elements of the intermediate XML, by local name; names and values pass through reused buffers.
    void start(std::string_view localName) {
        m_name.assign(QXIntermediateXML::Prefix).append(1, ':').append(localName);
        m_out.startElement(m_name);
    }
    void setAttribute(std::string_view name, std::string_view value) {
        m_name.assign(name);
        m_value.assign(value);
        m_out.addAttribute(m_name, m_value);
    }
    void text(std::string_view value) {
        m_value.assign(value);
        m_out.addText(m_value);
    }
    void end() { m_out.endElement(); }

    // The intermediate XML; null with the error when the outline nests too deep. With `consume` the tasks of the
    // file are freed as they are read.
    platform::XMLDocument build(bool consume, platform::Error* error) {
        using namespace QXIntermediateXML;
        m_consumes = consume;
        m_out.startElement(qualifiedName(RootName));
        m_out.addNamespace(Prefix, NamespaceURI);
        setAttribute("Time", "ProjectManagement");
        start("Roots");
        for (size_t i = 0; i < m_tasks.size(); ++i)
            if (!m_tasks[i].blank && (m_tasks[i].isRootLevel || !m_tasks[i].hasLevel))
                if (!writeTree(i)) {
                    if (error)
                        *error = errorWithFailureReason("The outline of the project is nested deeper than " +
                                                        std::to_string(QXProjectXMLReader::MaximumOutlineDepth) +
                                                        " levels.");
                    return {};
                }
        end();
        if (m_isProject) {
            writeTaskResources();
            writeProject();
        }
        end();
        return m_out.document();
    }

private:
    struct Task {
        Node node;
        bool blank = false;
        bool isRootLevel = false; // an outline level of exactly "1"
        double level = NAN;
        bool hasLevel = false;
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
            task.hasLevel = task.node.has("OutlineLevel");
            task.level = task.hasLevel ? number(task.node.text("OutlineLevel")) : NAN;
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
        release(root);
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
                release(child);
                open.push_back({child, 0});
                continue;
            }
            if (!task.children.empty() && task.hasLevel)
                end(); // SubBranches
            end();     // Branch
            open.pop_back();
        }
        return true;
    }

    // Once its branch is written, a task's element is freed where the file's tree is the reader's alone, so that
    // the file and the intermediate XML are not held whole at once.
    void release(size_t index) {
        if (!m_consumes)
            return;
        xmlNodePtr element = m_tasks[index].node.element();
        m_tasks[index].node = Node();
        xmlUnlinkNode(element);
        xmlFreeNode(element);
    }

    // The task's branch up to its subtasks: Branch and, where it has any, SubBranches stay open.
    void writeTask(size_t index) {
        const auto& task = m_tasks[index];
        const Node& node = task.node;
        std::vector<size_t> assignments;
        for (const auto& uid : node.texts("UID"))
            if (auto found = m_assignmentsOfTask.find(uid); found != m_assignmentsOfTask.end())
                assignments.insert(assignments.end(), found->second.begin(), found->second.end());
        std::sort(assignments.begin(), assignments.end());
        assignments.erase(std::unique(assignments.begin(), assignments.end()), assignments.end());

        start("Branch");
        setAttribute("Id", node.text("UID"));
        setAttribute("PercentComplete", zeroPrefixedNumber(node.text("PercentComplete")));
        if (node.has("Priority"))
            setAttribute("Priority", node.text("Priority"));
        if (isSplit(assignments))
            setAttribute("Split", "1");
        start("BranchText");
        text(node.text("Name"));
        end();
        if (node.has("Start") || node.has("Finish"))
            writeTimeInfo(node);
        writeAssignments(assignments);
        if (!std::all_of(node.text("Notes").begin(), node.text("Notes").end(),
                         [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })) {
            start("BranchResources");
            start("ResourceItem");
            start("ASCIIText");
            setAttribute("Name", "Notes");
            text(node.text("Notes"));
            end();
            end();
            end();
        }
        if (!task.children.empty() && node.has("OutlineLevel"))
            start("SubBranches");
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
        start("TimeInfo");
        if (node.has("Start"))
            setAttribute("Start", node.text("Start"));
        if (node.has("Finish"))
            setAttribute("End", node.text("Finish"));
        start("Task");
        setAttribute("DurationFormat", node.text("DurationFormat"));
        setAttribute("Duration", node.text("Duration"));
        setAttribute("Milestone", flag(node.any("Milestone", "1")));
        setAttribute("ConstraintType", zeroPrefixedNumber(node.text("ConstraintType")));
        setAttribute("Cost", readerNumberText(number("0" + std::string(node.text("Cost"))) / 100));
        setAttribute("EffortDriven", flag(node.any("EffortDriven", "1")));
        for (const auto& [name, attribute] : {std::pair{"CreateDate", "CreateDate"},
                                              std::pair{"ConstraintDate", "ConstraintDate"},
                                              std::pair{"Deadline", "Deadline"}})
            if (node.has(name))
                setAttribute(attribute, node.text(name));
        if (node.any("Active", "0"))
            setAttribute("Active", "0");
        if (node.any("Manual", "1"))
            setAttribute("Manual", "1");
        if (node.has("Contact"))
            setAttribute("Contact", node.text("Contact"));
        writeColour(node, "FillColor", m_fillFields);
        writeColour(node, "BorderColor", m_borderFields);
        writeLinks(node);
        end();
        end();
    }

    // The value of the task's first custom field that the definitions name, unless empty.
    void writeColour(const Node& node, const char* attribute, const TextSet& fields) {
        if (fields.empty())
            return;
        for (const auto& field : node.children("ExtendedAttribute")) {
            const auto identifiers = field.texts("FieldID");
            if (std::none_of(identifiers.begin(), identifiers.end(),
                             [&](std::string_view identifier) { return fields.find(identifier) != fields.end(); }))
                continue;
            if (field.anyOther("Value", ""))
                setAttribute(attribute, field.text("Value"));
            return;
        }
    }

    // Links to tasks of the file, with their lags: in percent of the predecessor's duration for the percent
    // formats, else as durations.
    void writeLinks(const Node& node) {
        bool opened = false;
        for (const auto& link : node.children("PredecessorLink")) {
            const auto predecessors = link.texts("PredecessorUID");
            if (std::none_of(predecessors.begin(), predecessors.end(),
                             [&](std::string_view uid) { return m_taskUIDs.find(uid) != m_taskUIDs.end(); }))
                continue;
            if (!opened)
                start("Predecessors");
            opened = true;
            start("TaskRelation");
            setAttribute("Predecessor", link.text("PredecessorUID"));
            setAttribute("Type", link.has("Type") ? link.text("Type") : "1");
            const double format = number("0" + std::string(link.text("LagFormat")));
            const double given = link.has("LinkLag") ? number(link.text("LinkLag")) : NAN;
            // The lag goes through its text form once, as it always has.
            const double lag = number(std::isnan(given) ? "0" : readerNumberText(given));
            setAttribute("LagFormat", readerNumberText(format));
            const bool percent = format == 19 || format == 20 || format == 51 || format == 52;
            setAttribute("LinkLag", percent ? readerNumberText(rounded(lag / 10)) : readerDurationText(lag));
            end();
        }
        if (opened)
            end();
    }

    // Assignments to named resources other than the placeholder resource -65535.
    void writeAssignments(const std::vector<size_t>& assignments) {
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
                start("Resources");
            opened = true;
            start("Resource");
            setAttribute("Units", zeroPrefixedNumber(assignment.text("Units")));
            if (assignment.has("Work"))
                setAttribute("Work", assignment.text("Work"));
            text(m_resources[*resource].text("Name"));
            end();
        }
        if (opened)
            end();
    }

    void writeTaskResources() {
        bool opened = false;
        for (const auto& resource : m_resources) {
            if (!resource.has("Name"))
                continue;
            if (!opened)
                start("TaskResources");
            opened = true;
            start("Resource");
            setAttribute("Name", resource.text("Name"));
            setAttribute("StandardRate", zeroPrefixedNumber(resource.text("StandardRate")));
            setAttribute("Type", resource.any("Type", "1") ? "1" : "0");
            for (const auto& [name, attribute] : {std::pair{"EmailAddress", "Email"},
                                                  std::pair{"MaterialLabel", "MaterialLabel"},
                                                  std::pair{"StandardRateFormat", "StandardRateFormat"}})
                if (resource.has(name))
                    setAttribute(attribute, resource.text(name));
            end();
        }
        if (opened)
            end();
    }

    void writeProject() {
        const Node& project = m_project;
        start("Project");
        setAttribute("WorkingTimePerDay", project.text("MinutesPerDay"));
        setAttribute("WorkingTimePerWeek", project.text("MinutesPerWeek"));
        setAttribute("WorkingDaysPerMonth", project.text("DaysPerMonth"));
        setAttribute("WeekStartDay", project.text("WeekStartDay"));
        for (const char* name : {"DefaultStartTime", "DefaultFinishTime"})
            if (project.has(name))
                setAttribute(name, project.text(name));
        if (project.any("ScheduleFromStart", "0"))
            setAttribute("FinishDate", project.text("FinishDate"));
        else
            setAttribute("StartDate", project.text("StartDate"));
        for (const auto& [name, attribute] : {std::pair{"DurationFormat", "DefaultDurationFormat"},
                                              std::pair{"CurrencySymbol", "CurrencySymbol"},
                                              std::pair{"CurrencySymbolPosition", "CurrencySymbolMode"},
                                              std::pair{"CurrencyDigits", "CurrencyDecimals"}})
            if (project.has(name))
                setAttribute(attribute, project.text(name));

        std::vector<Node> calendars;
        for (const auto& list : project.children("Calendars"))
            for (auto& calendar : list.children("Calendar"))
                calendars.push_back(std::move(calendar));
        // The project's calendar is the one its CalendarUID names; where that names none, the first base calendar,
        // else the first calendar.
        const Node* projectCalendar = nullptr;
        if (project.has("CalendarUID")) {
            const auto uid = project.text("CalendarUID");
            auto named = std::find_if(calendars.begin(), calendars.end(),
                                      [&](const Node& calendar) { return calendar.any("UID", uid); });
            if (named != calendars.end())
                projectCalendar = &*named;
        }
        if (!projectCalendar) {
            auto base = std::find_if(calendars.begin(), calendars.end(),
                                     [](const Node& calendar) { return calendar.any("IsBaseCalendar", "1"); });
            projectCalendar = base != calendars.end() ? &*base : calendars.empty() ? nullptr : &calendars.front();
        }
        if (projectCalendar) {
            writeCalendar(*projectCalendar, projectCalendar->text("Name"), nullptr);
            writeResourceCalendars(calendars, *projectCalendar);
        }
        end();
    }

    // Each named resource on a calendar of its own gets that calendar, named after it, with what the calendar
    // takes from a base calendar other than the project's written out.
    void writeResourceCalendars(const std::vector<Node>& calendars, const Node& projectCalendar) {
        const auto projectUIDs = projectCalendar.texts("UID");
        auto otherThanProject = [&](const Node& calendar) {
            for (const auto& uid : calendar.texts("UID"))
                for (const auto& projectUID : projectUIDs)
                    if (uid != projectUID)
                        return true;
            return false;
        };
        auto firstWithUID = [&](const std::vector<std::string_view>& uids, bool notProject) -> const Node* {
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
                    start("Calendars");
                opened = true;
                writeCalendar(*own, resource.text("Name"), firstWithUID(own->texts("BaseCalendarUID"), true));
            }
        if (opened)
            end();
    }

    // Week days 1 (Sunday) to 7 (Saturday) become 6 and 0 (Monday) to 5; day type 0 is an exception period.
    // Newer files list each exception twice, as dated week days and as exceptions: the latter are taken. The
    // base calendar's entries come first, so that the calendar's own exceptions win.
    void writeCalendar(const Node& calendar, std::string_view name, const Node* base) {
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
            TextSet ownTypes;
            for (const auto& day : ownDays)
                for (auto& type : day.texts("DayType"))
                    ownTypes.emplace(type);
            for (auto& day : undated(weekDays(*base), !baseAll.empty())) {
                const auto types = day.texts("DayType");
                if (day.any("DayType", "0") ||
                    std::none_of(types.begin(), types.end(), [&](std::string_view type) { return ownTypes.find(type) != ownTypes.end(); }))
                    inherited.push_back(std::move(day));
            }
            baseExceptions = periods(baseAll);
        }
        const auto ownPeriods = periods(ownExceptions);

        start("Calendar");
        setAttribute("BaseCalendar", flag(calendar.any("IsBaseCalendar", "1")));
        setAttribute("Name", name);
        if (!days.empty() || !inherited.empty() || !baseExceptions.empty() || !ownPeriods.empty()) {
            start("WeekDays");
            for (const auto& day : inherited)
                writeWeekDay(day);
            for (const auto& exception : baseExceptions)
                writeException(exception);
            for (const auto& day : days)
                writeWeekDay(day);
            for (const auto& exception : ownPeriods)
                writeException(exception);
            end();
        }
        end();
    }

    void writeWeekDay(const Node& day) {
        start("WeekDay");
        setAttribute("DayWorking", flag(day.any("DayWorking", "1")));
        setAttribute("DayType", day.any("DayType", "0")
                                    ? std::string("-1")
                                    : readerNumberText(
                                          std::fmod((day.has("DayType") ? number(day.text("DayType")) : NAN) + 5, 7)));
        writeHours(day);
        end();
    }

    void writeException(const Node& exception) {
        start("WeekDays");
        setAttribute("DayType", "-1");
        setAttribute("DayWorking", flag(exception.any("DayWorking", "1")));
        writeHours(exception);
        end();
    }

    // The periods of a day or an exception, then its working times.
    void writeHours(const Node& day) {
        for (const auto& period : day.children("TimePeriod")) {
            start("TimePeriod");
            setAttribute("FromDate", period.text("FromDate"));
            setAttribute("ToDate", period.text("ToDate"));
            end();
        }
        for (const auto& times : day.children("WorkingTimes")) {
            start("WorkingTimes");
            for (const auto& time : times.children("WorkingTime"))
                if (time.has("FromTime")) {
                    start("WorkingTime");
                    setAttribute("FromTime", time.text("FromTime"));
                    setAttribute("ToTime", time.text("ToTime"));
                    end();
                }
            end();
        }
    }

    bool m_isProject = false;
    bool m_consumes = false;
    Node m_project;
    std::vector<Task> m_tasks;
    TextSet m_taskUIDs;
    std::vector<Node> m_resources;
    // A resource UID → the first resource of that UID with a name.
    TextMap<size_t> m_namedResources;
    std::vector<Node> m_assignments;
    // A task UID → its assignments, in file order.
    TextMap<std::vector<size_t>> m_assignmentsOfTask;
    TextSet m_fillFields, m_borderFields;
    platform::XMLDocumentBuilder m_out;
    std::string m_name, m_value; // reused for what goes to m_out
};

} // namespace

platform::XMLDocument QXProjectXMLReader::intermediateXML(platform::XMLDocument source, platform::Error* error) {
    Reader reader(source);
    return reader.build(source.isSoleHandle(), error);
}
