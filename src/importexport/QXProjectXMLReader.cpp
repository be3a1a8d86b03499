#include "importexport/QXProjectXMLReader.h"

#include "importexport/QXIntermediateXML.h"
#include "platform/foundation/TextHash.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLDocumentBuilder.h"
#include "utilities/QuennixErrors.h"

#include <libxml/xpath.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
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

bool isOfFormat(xmlNodePtr node, std::string_view localName) {
    return node && node->type == XML_ELEMENT_NODE && node->ns && readerView(node->ns->href) == ProjectURI &&
           readerView(node->name) == localName;
}

// Whether the element lies in a list of the project's: a child of the list element, a child of the root.
bool isListed(xmlNodePtr element, std::string_view list, std::string_view item) {
    if (!isOfFormat(element, item) || !isOfFormat(element->parent, list))
        return false;
    xmlNodePtr root = element->parent->parent;
    return root && root->parent && root->parent->type == XML_DOCUMENT_NODE && isOfFormat(root, "Project");
}

} // namespace

// Reads the file in two steps. The first takes what every task needs from the whole file: the identifiers and
// outline levels of the tasks, the assignments in brief, the resources, custom field definitions, settings and
// calendars, from which the order of the branches follows. The second writes each task's branch from its element.
// Tasks and assignments are looked at one element at a time, so a reading that hands elements over as they are
// parsed holds neither the file's tree nor the intermediate XML whole.
class QXProjectXMLReader::Reader {
public:
    // The first step, per element handed over: whether it may leave the tree (its content is kept in brief).
    bool firstRead(xmlNodePtr element, bool keepTasks) {
        if (isListed(element, "Tasks", "Task")) {
            readTask(element, keepTasks);
            return true;
        }
        if (isListed(element, "Assignments", "Assignment")) {
            readAssignment(Node(element));
            return true;
        }
        return false;
    }

    // The first step's end, over the tree left of the file; elements it still holds that were not handed over
    // are read here. False where the outline nests too deep.
    bool finishFirstReading(const platform::XMLDocument& source, bool handedOver, bool keepTasks) {
        m_source = source;
        xmlNodePtr root = source.rootElement().xmlNode();
        m_isProject = isOfFormat(root, "Project");
        if (!m_isProject)
            return true;
        if (!handedOver)
            forEachListed(root, [&](xmlNodePtr element) { firstRead(element, keepTasks); });
        m_project = Node(root);
        for (const auto& resources : m_project.children("Resources"))
            for (auto& element : resources.children("Resource"))
                m_resources.push_back(std::move(element));
        for (size_t i = 0; i < m_resources.size(); ++i)
            if (m_resources[i].has("Name"))
                for (auto uid : m_resources[i].texts("UID"))
                    m_namedResources.try_emplace(std::string(uid), i);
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
        return order();
    }

    // The intermediate XML without branches: its root, empty roots, the task resources and the project.
    platform::XMLDocument head() {
        startRoots();
        end();
        writeTail();
        end();
        return m_out->document();
    }

    // The second step, per element handed over: a task's branch is handed on as soon as those before it in the
    // outline are; a task that comes earlier in the file than in the outline waits. Whether it may leave the tree.
    bool secondRead(const platform::XMLElement& element, const QXProjectXMLReader::BranchRead& read) {
        if (!isListed(element.xmlNode(), "Tasks", "Task"))
            return false;
        const size_t index = m_read++;
        if (index >= m_tasks.size() || m_tasks[index].position == NotWritten)
            return true;
        const size_t position = m_tasks[index].position;
        if (position != m_next) {
            m_waiting.emplace(position, element);
            return false;
        }
        handOn(Node(element.xmlNode()), read);
        while (!m_waiting.empty() && m_waiting.begin()->first == m_next) {
            auto waiting = m_waiting.begin()->second;
            m_waiting.erase(m_waiting.begin());
            handOn(Node(waiting.xmlNode()), read);
            waiting.detach();
        }
        return true;
    }

    // The second step's end: a tree that handed nothing over is read here whole.
    void finishSecondReading(const platform::XMLDocument& source, bool handedOver,
                             const QXProjectXMLReader::BranchRead& read) {
        if (handedOver || !m_isProject)
            return;
        for (const auto& list : source.rootElement().childElements())
            for (const auto& item : list.childElements())
                secondRead(item, read);
    }

    // The whole intermediate XML from a tree that holds every task; with `consume` each task's element is freed
    // once its branch is written.
    platform::XMLDocument build(bool consume) {
        startRoots();
        // Branches close as the outline goes back up: each with its SubBranches where it has subtasks.
        std::vector<std::pair<size_t, bool>> open; // depth, SubBranches open
        auto close = [&](size_t depth) {
            while (!open.empty() && open.back().first >= depth) {
                if (open.back().second)
                    end();
                end();
                open.pop_back();
            }
        };
        for (const auto& [index, depth] : m_order) {
            close(depth);
            auto& task = m_tasks[index];
            writeTask(Node(task.element));
            const bool sub = task.hasChildren && task.hasLevel;
            if (sub)
                start("SubBranches");
            open.emplace_back(depth, sub);
            if (consume) {
                xmlUnlinkNode(task.element);
                xmlFreeNode(task.element);
                task.element = nullptr;
            }
        }
        close(0);
        end();
        writeTail();
        end();
        return m_out->document();
    }

    const std::string& failure() const { return m_failure; }

private:
    static constexpr size_t NotWritten = SIZE_MAX;

    // A task in brief: where it goes in the outline.
    struct Task {
        xmlNodePtr element = nullptr; // while the tree holds it
        size_t position = NotWritten; // in the order of the branches
        bool blank = false;
        bool isRootLevel = false; // an outline level of exactly "1"
        bool hasLevel = false;
        bool startsList = false; // the first of a list of tasks
        bool hasChildren = false;
        double level = NAN;
    };

    // An assignment in brief: what a branch writes of it.
    struct Assignment {
        bool toResource = false; // to another resource than the placeholder -65535
        std::vector<std::string> resourceUIDs;
        std::string units;
        std::optional<std::string> work;
        bool split = false;
    };

    struct Placed {
        size_t task;
        size_t depth;
    };

    // The tasks and assignments of the tree under the root, in the order of the text.
    template <class Visit> static void forEachListed(xmlNodePtr root, const Visit& visit) {
        for (xmlNodePtr list = root ? root->children : nullptr; list; list = list->next)
            for (xmlNodePtr item = list->type == XML_ELEMENT_NODE ? list->children : nullptr; item;) {
                xmlNodePtr next = item->next;
                if (isListed(item, "Tasks", "Task") || isListed(item, "Assignments", "Assignment"))
                    visit(item);
                item = next;
            }
    }

    void readTask(xmlNodePtr element, bool keep) {
        const Node node(element);
        auto& task = m_tasks.emplace_back();
        task.element = keep ? element : nullptr;
        task.startsList = element->parent != m_lastList;
        m_lastList = element->parent;
        task.blank = node.any("IsNull", "1");
        task.isRootLevel = node.any("OutlineLevel", "1");
        task.hasLevel = node.has("OutlineLevel");
        task.level = task.hasLevel ? number(node.text("OutlineLevel")) : NAN;
        for (auto uid : node.texts("UID"))
            m_taskUIDs.emplace(uid);
    }

    void readAssignment(const Node& node) {
        const size_t index = m_assignments.size();
        auto& assignment = m_assignments.emplace_back();
        for (auto uid : node.texts("TaskUID")) {
            auto found = m_assignmentsOfTask.find(uid);
            if (found == m_assignmentsOfTask.end())
                found = m_assignmentsOfTask.emplace(uid, std::vector<size_t>()).first;
            auto& list = found->second;
            if (list.empty() || list.back() != index)
                list.push_back(index);
        }
        assignment.toResource = node.anyOther("ResourceUID", "-65535");
        for (auto uid : node.texts("ResourceUID"))
            assignment.resourceUIDs.emplace_back(uid);
        assignment.units = zeroPrefixedNumber(node.text("Units"));
        if (node.has("Work"))
            assignment.work = std::string(node.text("Work"));
        // Work that stops (a period of no work) and goes on later in the same assignment.
        bool stopped[2] = {false, false};
        for (const auto& data : node.children("TimephasedData"))
            for (int type = 0; type < 2 && !assignment.split; ++type) {
                if (!data.any("Type", type == 0 ? "1" : "2"))
                    continue;
                if (stopped[type] && data.anyOther("Value", "PT0H0M0S"))
                    assignment.split = true;
                if (data.any("Value", "PT0H0M0S"))
                    stopped[type] = true;
            }
    }

    // Each task's parent is the nearest earlier task of its list with a lower outline level: the open tasks,
    // levels rising, stay on a stack. A blank row is nobody's child or parent; a task without a numeric level
    // neither. Branches are written from the roots (tasks of level "1" and those without a level), each followed
    // by its subtasks one level down, depth first; false when that nests too deep.
    bool order() {
        std::vector<std::vector<size_t>> children(m_tasks.size());
        std::vector<size_t> open;
        for (size_t i = 0; i < m_tasks.size(); ++i) {
            auto& task = m_tasks[i];
            if (task.startsList)
                open.clear();
            if (task.blank || std::isnan(task.level))
                continue;
            while (!open.empty() && !(m_tasks[open.back()].level < task.level))
                open.pop_back();
            if (!open.empty()) {
                children[open.back()].push_back(i);
                m_tasks[open.back()].hasChildren = true;
            }
            open.push_back(i);
        }
        struct Open {
            size_t task;
            size_t next; // the next child to look at
        };
        std::vector<Open> stack;
        for (size_t root = 0; root < m_tasks.size(); ++root) {
            const auto& first = m_tasks[root];
            if (first.blank || !(first.isRootLevel || !first.hasLevel))
                continue;
            place(root, 0);
            stack.push_back({root, 0});
            while (!stack.empty()) {
                auto& top = stack.back();
                const auto& task = m_tasks[top.task];
                if (top.next < children[top.task].size()) {
                    const size_t child = children[top.task][top.next++];
                    if (m_tasks[child].level != task.level + 1)
                        continue;
                    if (stack.size() >= QXProjectXMLReader::MaximumOutlineDepth) {
                        m_failure = "The outline of the project is nested deeper than " +
                                    std::to_string(QXProjectXMLReader::MaximumOutlineDepth) + " levels.";
                        return false;
                    }
                    place(child, stack.size());
                    stack.push_back({child, 0});
                    continue;
                }
                stack.pop_back();
            }
        }
        return true;
    }

    void place(size_t task, size_t depth) {
        m_tasks[task].position = m_order.size();
        m_order.push_back({task, depth});
    }

    // The next branch of the outline, written from the task's element as a document of its own.
    void handOn(const Node& node, const QXProjectXMLReader::BranchRead& read) {
        m_out = std::make_unique<platform::XMLDocumentBuilder>();
        m_declare = true;
        writeTask(node);
        end();
        const size_t depth = m_order[m_next++].depth;
        read(m_out->document().rootElement(), depth);
    }

    // A new intermediate XML, up to its open Roots.
    void startRoots() {
        using namespace QXIntermediateXML;
        m_out = std::make_unique<platform::XMLDocumentBuilder>();
        m_out->startElement(qualifiedName(RootName));
        m_out->addNamespace(Prefix, NamespaceURI);
        setAttribute("Time", "ProjectManagement");
        start("Roots");
    }

    // What follows the branches: the task resources and the project.
    void writeTail() {
        if (m_isProject) {
            writeTaskResources();
            writeProject();
        }
    }

    // The elements of the intermediate XML, by local name; names and values pass through reused buffers. A
    // branch written as a document of its own declares the namespace.
    void start(std::string_view localName) {
        m_name.assign(QXIntermediateXML::Prefix).append(1, ':').append(localName);
        m_out->startElement(m_name);
        if (m_declare) {
            m_out->addNamespace(QXIntermediateXML::Prefix, QXIntermediateXML::NamespaceURI);
            m_declare = false;
        }
    }
    void setAttribute(std::string_view name, std::string_view value) {
        m_name.assign(name);
        m_value.assign(value);
        m_out->addAttribute(m_name, m_value);
    }
    void text(std::string_view value) {
        m_value.assign(value);
        m_out->addText(m_value);
    }
    void end() { m_out->endElement(); }

    // The task's branch up to its subtasks: Branch stays open.
    void writeTask(const Node& node) {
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
    }

    bool isSplit(const std::vector<size_t>& assignments) const {
        return std::any_of(assignments.begin(), assignments.end(),
                           [&](size_t index) { return m_assignments[index].split; });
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
            const Assignment& assignment = m_assignments[index];
            if (!assignment.toResource)
                continue;
            std::optional<size_t> resource;
            for (const auto& uid : assignment.resourceUIDs)
                if (auto found = m_namedResources.find(uid); found != m_namedResources.end())
                    resource = std::min(resource.value_or(found->second), found->second);
            if (!resource)
                continue;
            if (!opened)
                start("Resources");
            opened = true;
            start("Resource");
            setAttribute("Units", assignment.units);
            if (assignment.work)
                setAttribute("Work", *assignment.work);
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


    platform::XMLDocument m_source; // the tree the first step leaves
    bool m_isProject = false;
    Node m_project;
    std::vector<Task> m_tasks;
    xmlNodePtr m_lastList = nullptr;
    std::vector<Placed> m_order; // the branches in the order written, with their depths
    size_t m_read = 0;           // the tasks the second step has seen
    size_t m_next = 0;           // the next branch to hand on
    std::map<size_t, platform::XMLElement> m_waiting; // by position
    TextSet m_taskUIDs;
    std::vector<Node> m_resources;
    // A resource UID → the first resource of that UID with a name.
    TextMap<size_t> m_namedResources;
    std::vector<Assignment> m_assignments;
    // A task UID → its assignments, in file order.
    TextMap<std::vector<size_t>> m_assignmentsOfTask;
    TextSet m_fillFields, m_borderFields;
    std::unique_ptr<platform::XMLDocumentBuilder> m_out;
    bool m_declare = false;
    std::string m_name, m_value; // reused for what goes to m_out
    std::string m_failure;
};

QXProjectXMLReader::QXProjectXMLReader() : m_reader(std::make_unique<Reader>()) {}

QXProjectXMLReader::~QXProjectXMLReader() = default;

platform::XMLDocument QXProjectXMLReader::intermediateXML(platform::XMLDocument source, platform::Error* error) {
    const bool consume = source.isSoleHandle();
    Reader reader;
    if (!reader.finishFirstReading(source, false, true)) {
        if (error)
            *error = errorWithFailureReason(reader.failure());
        return {};
    }
    return reader.build(consume);
}

bool QXProjectXMLReader::firstRead(const platform::XMLElement& element) {
    m_handedOver = true;
    return m_reader->firstRead(element.xmlNode(), false);
}

bool QXProjectXMLReader::finishFirstReading(const platform::XMLDocument& source, platform::Error* error) {
    if (m_reader->finishFirstReading(source, m_handedOver, false))
        return true;
    if (error)
        *error = errorWithFailureReason(m_reader->failure());
    return false;
}

platform::XMLDocument QXProjectXMLReader::head() {
    return m_reader->head();
}

bool QXProjectXMLReader::secondRead(const platform::XMLElement& element, const BranchRead& read) {
    m_handedOverAgain = true;
    return m_reader->secondRead(element, read);
}

void QXProjectXMLReader::finishSecondReading(const platform::XMLDocument& source, const BranchRead& read) {
    m_reader->finishSecondReading(source, m_handedOverAgain, read);
}
