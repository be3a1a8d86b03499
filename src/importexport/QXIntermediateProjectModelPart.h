#pragma once

#include "importexport/QXIntermediateProjectPart.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QXCalendarNode;
class QXTaskNode;
class QXWeekDayNode;

// The project side of the intermediate XML over the project model: each branch's task with its dates,
// duration, constraint, flags and links, the document's task resources, the branches' resources with their
// assignments, the project settings and its calendars.
class QXIntermediateProjectModelPart : public QXIntermediateProjectPart {
public:
    // Exception periods longer than this many days are cut there, with a warning.
    static constexpr int64_t MaximumPeriodDays = 36600;

    // Resources are found by name and made when missing; a type other than 0 or 1 ends the list.
    void readTaskResources(QXDocumentNode& document, const platform::XMLElement& root) override;
    bool readTask(QXBranchNode& branch, const platform::XMLElement& timeInfo) override;
    // Each entry names a resource (made when missing) that the branch refers to and its task is assigned.
    void readAssignments(QXBranchNode& branch, const platform::XMLElement& resources) override;
    void readProject(QXDocumentNode& document, const platform::XMLElement& project) override;
    // Links naming no branch of the file, or closing a cycle, are dropped with a warning on the document.
    void readLinks(QXDocumentNode& document,
                   const std::map<std::string, std::shared_ptr<QXBranchNode>>& branchesById) override;

    void writeTimeInfo(QXBranchNode& branch, platform::XMLElement& branchElement,
                       const std::map<const QXBranchNode*, std::string>& numbers) override;
    void writeAssignments(QXBranchNode& branch, platform::XMLElement& branchElement) override;
    void writeTaskResources(QXDocumentNode& document, platform::XMLElement& root) override;
    void writeProject(QXDocumentNode& document, platform::XMLElement& root) override;

    // Reads a calendar's "WeekDays" into the calendar; false at the first incomplete entry, keeping what was read.
    static bool readCalendarData(QXCalendarNode& calendar, const platform::XMLElement& weekDays,
                                 QXDocumentNode* warnings = nullptr);
    // A "Calendar" element with the calendar's own week days and its exception days grouped into periods.
    static void writeCalendar(const QXCalendarNode& calendar, platform::XMLElement& parent);

private:
public:
    // A link as its "TaskRelation" (or other child of "Predecessors") gives it, read at once so that the element
    // need not be held until the links are made.
    struct PendingLink {
        std::optional<std::string> predecessor;
        int type = 1;
        std::optional<int> lagFormat;
        std::optional<std::string> lag;
        int lagNumber = 0; // the lag read as a whole number, for percent formats
    };
    using PendingLinks = std::vector<std::pair<std::shared_ptr<QXTaskNode>, std::vector<PendingLink>>>;

private:
    // The links of each task, per document being read, until readLinks.
    std::mutex m_mutex;
    std::map<const QXDocumentNode*, PendingLinks> m_pending;
};
