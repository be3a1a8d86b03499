#pragma once

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "project/QXCalendarNode.h"
#include "project/QXProjectModelGlue.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "support/TestSupport.h"
#include "utilities/HSDateTime.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

// Seconds in an hour, the unit of the project's durations.
constexpr double Hour = 3600;

// Whether the bytes validate against the bundled "contents.xsd" with xmllint; none without xmllint.
inline std::optional<bool> validatesAgainstContentsSchema(const platform::Data& data) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        return std::nullopt;
    testsupport::TemporaryFolder folder;
    const auto file = folder.path() / "part.xml";
    if (!data.writeToFile(file.string()))
        return false;
    const std::string schema = platform::Bundle::main().pathForResource("contents", "xsd", "XMLSchema");
    const std::string command =
        "xmllint --noout --nonet --schema '" + schema + "' '" + file.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// 2026-03-02 is a Monday.
inline HSDateTime at(int day, int hour = 0, int minute = 0, int month = 3, int year = 2026) {
    return HSDateTime::withYearsMonthDayHoursMinutesSeconds(year, month, day, hour, static_cast<int8_t>(minute), 0);
}

inline HSDateTime timeOfDay(int hour, int minute = 0) {
    return timeOfDayWithSeconds(hour * 3600 + minute * 60);
}

// Text without what each write makes anew (the modification date).
inline std::string withoutSaveTime(const std::string& text) {
    return std::regex_replace(text, std::regex(" modified=\"[^\"]*\""), "");
}

// The document's "contents.xml" text, without the modification date.
inline std::string contentsText(const QXDocumentNode& document) {
    return withoutSaveTime(document.contentsData().string());
}

// Monday to Friday 08:00-12:00 and 13:00-17:00, the weekend off.
inline std::vector<std::shared_ptr<QXWeekDayNode>> standardWeek() {
    std::vector<std::shared_ptr<QXWeekDayNode>> days;
    for (int32_t type = 0; type < 7; ++type)
        days.push_back(QXCalendarNode::initializeWeekDay(std::make_shared<QXWeekDayNode>(type)));
    return days;
}

// A project document (time scale 6) with an undo manager and a project on the standard week, 8 hours a day,
// planned from its start on Monday 2026-03-02 08:00.
struct ProjectFixture {
    std::shared_ptr<QXDocumentNode> document;
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::shared_ptr<QXProjectNode> project;

    ProjectFixture() {
        QXProjectModelGlue::install();
        document = std::make_shared<QXDocumentNode>();
        document->setUndoManager(undo);
        document->setTimeScaleTypeWithoutCreatingPMEngine(QXDocumentNode::ProjectManagementTimeScale);
        project = std::static_pointer_cast<QXProjectNode>(document->project());
        project->setDefaultDays(standardWeek());
        project->setDays({});
        project->setWorkingTimePerDay(480);
        project->setProjectStartDate(at(2));
        settle();
    }
    ~ProjectFixture() { platform::RunLoop::main().runUntilIdle(); }

    // Ends the current undo group and forgets what was recorded so far.
    void settle() {
        platform::RunLoop::main().runUntilIdle();
        undo->removeAllActions();
    }
    void endPass() { platform::RunLoop::main().runUntilIdle(); }

    std::shared_ptr<QXBranchNode> addBranch(const std::string& title, QXBranchNode* parent = nullptr) {
        auto branch = std::make_shared<QXBranchNode>();
        branch->setTitle(title);
        if (parent)
            parent->insertBranchAtIndex(branch, -1);
        else
            document->addRootBranch(branch);
        return branch;
    }
    std::shared_ptr<QXTaskNode> taskOf(QXBranchNode& branch) {
        return std::static_pointer_cast<QXTaskNode>(branch.task());
    }
};
