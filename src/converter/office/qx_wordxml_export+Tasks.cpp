/*
 * Writes the task data of one branch into the Word body: a two-column table for people to read,
 * plus bookmarks whose names carry the raw values. exportTaskInfo inserts a framed empty table
 * first and then adds a row for each value that is enabled and valid. Rows go into the table while
 * the value bookmarks go into the body behind it, so a bookmark start and its end lie side by side
 * with no text between them. exportBranchDates supplies the date rows and runs under guarded, so a
 * date that fails costs a warning and not the whole export.
 */
#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXCalendar.h"
#include "converter/QXConverter.h"
#include "converter/office/OfficeXMLSupport.h"
#include "converter/office/WordprocessingML.h"
#include "converter/office/qx_wordxml_export.h"
#include "converter/qx_branch.h"
#include "core/CLArray.h"
#include "core/CLAssertionHandler.h"
#include "core/CLDateComponents.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

namespace {

// The components of a native date and the calendar they belong to.
CLDateComponents* parsed(cl_string date, CLCalendar* calendar, CLString* resolution, QXCalendar** owner) {
    // Goes in as the document's calendar and is read back after parsing, so the components are
    // later formatted by the calendar that parseQxdRep left here rather than by the one passed in.
    CL_PARAMETER_ASSERT(!cvt::isEmpty(date), "dt");
    CLCalendar* slot = calendar;
    CLDateComponents* components = QXCalendar::parseQxdRep(date, &slot, resolution);
    if (!components)
        CL_ASSERTION_FAILURE("parsing date failed");
    *owner = dynamic_cast<QXCalendar*>(slot);
    // The formatting calls below exist on QXCalendar, so a calendar of another type fails here.
    CL_PARAMETER_ASSERT(*owner, "dt");
    return components;
}

// The display text of a native date.
std::string qxd2str_date(cl_string date, CLDictionary* strings, CLCalendar* calendar, CLString* resolution) {
    QXCalendar* owner = nullptr;
    CLDateComponents* components = parsed(date, calendar, resolution, &owner);
    CLString* text = owner->descriptionFromDateComponents(components, strings);
    CL_PARAMETER_ASSERT(text, "dt");
    return office::str(text);
}

// The bookmark text of a native date.
std::string qxd2bk_date(cl_string date, CLCalendar* calendar) {
    QXCalendar* owner = nullptr;
    // No resolution is asked for here, so the bookmark is made from the components alone, whatever
    // precision the visible text has.
    CLDateComponents* components = parsed(date, calendar, nullptr, &owner);
    CLString* text = owner->bookmarkRepFromDateComponents(components);
    CL_PARAMETER_ASSERT(text, "dt");
    return office::str(text);
}

} // namespace

void qx_wordxml_export::addValueRow(XMLElement* table, const std::string& label, const std::string& value) {
    // Widths of type pct count fiftieths of a percent, so 1000 is 20% of the table and the value
    // cell gets the rest.
    XMLElement* first = w_tc("1000", "pct");
    first->addChild(w_p_no_pPr({w_r(label)}));
    table->addChild(elems("w:tr", {first, elems("w:tc", {w_p_no_pPr({w_r(value)})})}));
}

void qx_wordxml_export::exportTaskInfo(XMLElement* element) {
    qx_branch branch(element);
    std::string scale = office::str(_document->timescale());
    XMLElement* task = branch.task(nullptr, false);
    // This bookmark depends on the timescale and the attribute alone, so it is written before the
    // display options are looked at and appears even when no table is wanted.
    if (scale == "projectmanagement" && task && office::hasAttribute(task, "duration")) {
        QXOfficeBookmark duration("_ZV3TD");
        duration += office::attribute(task, "duration");
        // bookmarkId hands out the id on its first call and returns the same one afterwards.
        // Adding it to the name keeps two branches with equal values from sharing a bookmark name,
        // and bookmarkStart then reuses that id.
        duration += std::stoi(bookmarkId(duration));
        insert(bookmarkStart(duration));
        insert(bookmarkEnd(duration));
    }
    bool dates = option("msword-branch-dates");
    bool priority = option("msword-branch-priority");
    bool completion = option("msword-branch-completion");
    bool resources = option("msword-branch-resources");
    if (!dates && !priority && !completion && !resources)
        return;
    QXOfficeBookmark frame("_ZV3XX");
    frame += std::stoi(bookmarkId(frame));
    // The width 5000 is 100% in fiftieths of a percent. The grid agrees with the 20% label cell:
    // 1971 of 1971 + 7883 = 9854 is one fifth.
    XMLElement* table = elems(
        "w:tbl",
        {elems("w:tblPr", {elem("w:tblStyle", "w:val", "TaskInfo"), elem("w:tblW", "w:w", "5000", "w:type", "pct")}),
         elems("w:tblGrid", {elem("w:gridCol", "w:w", "1971"), elem("w:gridCol", "w:w", "7883")})});
    // Index of the frame's start bookmark, with the table at the next index and the end bookmark
    // after it. The cleanup at the end relies on this order.
    size_t tableAt = _cursor;
    insert(bookmarkStart(frame));
    insert(table);
    insert(bookmarkEnd(frame));
    if (dates)
        guarded("w: could not export the dates of branch '%s'", office::str(branch.title()),
                [&]() { exportBranchDates(element, table); });
    if (priority && (scale == "taskmanagement" || scale == "projectmanagement")) {
        int value = branch.priority();
        // A value outside 0 to 1000 gives neither a row nor a bookmark.
        if (value >= 0 && value <= 1000) {
            std::string text = std::to_string(value);
            // Task management shows a word: 499 is Low, 500 Normal, 501 High. Project management
            // shows the number itself. The bookmark below takes the number in both cases.
            if (scale == "taskmanagement")
                text = localized(value < 500 ? "Low" : value == 500 ? "Normal" : "High");
            addValueRow(table, localized("Priority"), text);
            QXOfficeBookmark bookmark("_ZV3TP");
            bookmark += value;
            bookmark += std::stoi(bookmarkId(bookmark));
            insert(bookmarkStart(bookmark));
            insert(bookmarkEnd(bookmark));
        }
    }
    if (completion) {
        int value = branch.percentcomplete();
        if (value >= 0 && value <= 100) {
            addValueRow(table, localized("Completion"), std::to_string(value) + "%");
            QXOfficeBookmark bookmark("_ZV3TC");
            bookmark += value;
            bookmark += std::stoi(bookmarkId(bookmark));
            insert(bookmarkStart(bookmark));
            insert(bookmarkEnd(bookmark));
        }
    }
    CLArray* ids = resources ? branch.taskResources() : nullptr;
    // With the option off, ids is null and the section is skipped just as for an empty list.
    if (ids && ids->count() > 0) {
        XMLElement* run = elem("w:r");
        XMLElement* label = w_tc("1000", "pct");
        label->addChild(w_p_no_pPr({w_r(localized("Resources"))}));
        table->addChild(elems("w:tr", {label, elems("w:tc", {w_p_no_pPr({run})})}));
        // The names share one run, separated by semicolons. The separator is added before the
        // empty check, so the ids "a", "" and "b" give three places with an empty one in the
        // middle.
        for (size_t i = 0; i < ids->count(); ++i) {
            std::string id = office::str(static_cast<CLString*>(ids->objectAtIndex(i)));
            if (i > 0)
                run->addChild(w_t(";"));
            if (id.empty())
                continue;
            XMLElement* resource = _document->taskResource(id, false);
            std::string name = office::attribute(resource, "name");
            // A resource without a name is shown, and bookmarked, under its id.
            if (name.empty())
                name = id;
            QXOfficeBookmark bookmark("_ZV3TR");
            bookmark += name;
            bookmark += std::stoi(bookmarkId(bookmark));
            insert(bookmarkStart(bookmark));
            run->addChild(w_t(name));
            insert(bookmarkEnd(bookmark));
        }
    }
    // A table needs a row: one that got none leaves no table and no frame.
    if (office::children(table).size() == 2) {
        table->detach();
        // With the table gone, the frame's start is at tableAt. Once that is removed the frame's
        // end slides to the same index, which is why the same line stands twice.
        _body->childAtIndex(tableAt)->detach();
        _body->childAtIndex(tableAt)->detach();
        // Start, table and end had moved the cursor by three. Value bookmarks are inserted along
        // with a row, so a table without rows has none behind it to account for.
        _cursor -= 3;
    }
    // Keeps the table apart from whatever follows, as Word joins adjacent tables. It is also
    // written when the table was dropped, so exportBranch then finds content after the heading and
    // adds no filler of its own.
    XMLElement* empty = w_p_no_pPr({elems("w:r", {w_t("")})});
    insert(empty);
}

void qx_wordxml_export::exportBranchDates(XMLElement* element, XMLElement* table) {
    qx_branch branch(element);
    CLCalendar* calendar = _document->calendar();
    CLDictionary* strings = _converter->localizedStrings();
    CLString* startResolution = nullptr;
    CLString* endResolution = nullptr;
    std::string start = office::str(branch.startTaskDate(&startResolution));
    std::string end, end2;
    // The task's dates win as a set: once a task start exists, the end dates come from the task
    // too, even if empty. The branch's own dates are used only without a task start.
    if (!start.empty()) {
        end = office::str(branch.endTaskDate(&endResolution));
        end2 = office::str(branch.endTaskDate2());
    } else {
        start = office::str(branch.startDate());
        end = office::str(branch.endDate());
        end2 = office::str(branch.endDate2());
        // The resolutions belong to the task dates, so they are cleared before the branch dates
        // are formatted.
        startResolution = endResolution = nullptr;
    }
    if (start.empty())
        return;
    std::string startText, endText;
    XMLElement* task = branch.task(nullptr, false);
    auto* qx = dynamic_cast<QXCalendar*>(calendar);
    if (branch.IsManualTask() && qx) {
        // Replaces the date and appends its text only if the attribute is present and converts.
        // Otherwise the date chosen above stays for the bookmark, and the visible text is just the
        // free text added below.
        auto manual = [&](const char* attribute, std::string& date, std::string& text) {
            if (!office::hasAttribute(task, attribute))
                return;
            CLDateComponents* components = qx->parseZvRep(office::attribute(task, attribute), "2");
            CLString* native = components ? qx->qxdRepFromDateComponents(components) : nullptr;
            if (native) {
                date = office::str(native);
                text += qxd2str_date(date, strings, calendar, nullptr);
            }
        };
        manual("manualstart", start, startText);
        manual("manualend", end, endText);
        startText += office::attribute(task, "starttext");
        endText += office::attribute(task, "endtext");
    } else {
        startText = qxd2str_date(start, strings, calendar, startResolution);
        if (!end.empty())
            endText = qxd2str_date(end, strings, calendar, endResolution);
    }
    // Bookmark texts are made before any row, so that a date that does not parse leaves no half row.
    std::string startMark = qxd2bk_date(start, calendar);
    std::string endMark = end.empty() ? "" : qxd2bk_date(end, calendar);
    // A second end date counts only together with a first one.
    std::string end2Mark = end.empty() || end2.empty() ? "" : qxd2bk_date(end2, calendar);
    QXOfficeBookmark startBookmark("_ZV3DS");
    startBookmark += startMark;
    startBookmark += std::stoi(bookmarkId(startBookmark));
    insert(bookmarkStart(startBookmark));
    // The row goes into the table, not to the cursor, so the two bookmark marks stay next to each
    // other in the body.
    addValueRow(table, localized("Start Date"), startText);
    insert(bookmarkEnd(startBookmark));
    if (end.empty())
        return;
    QXOfficeBookmark endBookmark("_ZV3DE");
    endBookmark += endMark;
    endBookmark += std::stoi(bookmarkId(endBookmark));
    insert(bookmarkStart(endBookmark));
    insert(bookmarkEnd(endBookmark));
    if (!end2Mark.empty()) {
        QXOfficeBookmark second("_ZV3D2");
        second += end2Mark;
        second += std::stoi(bookmarkId(second));
        insert(bookmarkStart(second));
        insert(bookmarkEnd(second));
    }
    addValueRow(table, localized("End Date"), endText);
}
