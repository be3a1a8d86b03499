#pragma once

#include "converter/zvdx/zv3_node.h"

class CLArray;
class CLDateComponents;
class QXCalendar;

// A handle on a "branch" element of the package's main part.
class zv3_branch : public zv3_node {
public:
    zv3_branch(XMLElement* element = nullptr) : zv3_node(element) {}

    XMLElement* branchText() const;
    // The last "branchtext"'s title; null when the branch has no title element or no title.
    CLString* title() const;
    void setTitle(cl_string title) const;
    XMLElement* addBranchWithTitle(cl_string title) const;
    XMLElement* addBranchWithTitleUUID(cl_string title, cl_string uid) const;
    bool includeInExport() const;
    void setIncludeInExport(bool include) const;
    CLArray* subbranches() const;
    CLArray* floatingComments() const;
    CLArray* floatingPictures() const;
    CLArray* textNotes() const;
    CLArray* attachments() const;
    CLArray* hyperlinks() const;
    CLArray* connections() const;
    CLArray* icons() const;
    void addIcon(cl_string icons) const;
    XMLElement* picture() const;
    CLString* picturePath(cl_string base, QXConverter* job) const;
    CLString* comment() const;
    void setComment(cl_string comment) const;
    int percentcomplete() const;
    void setPercentcomplete(int percent) const;
    int priority() const;
    void setPriority(int priority) const;

    // Project data: the "task" and "time" children, the assigned resources and the dates.
    XMLElement* task(bool create) const;
    XMLElement* time(bool create) const;
    bool IsManualTask() const;
    // A "task" child that "taskinfo.ref" names.
    bool hasTask() const;
    CLString* duration() const;
    void setDuration(cl_string duration) const;
    // The plain dates of the "time" child, parsed with the calendar; null without a date or resolution.
    CLDateComponents* startDate(QXCalendar* calendar) const;
    CLDateComponents* endDate(QXCalendar* calendar) const;
    // The task dates, at least day-precise, in the standard form; the resolution used goes out.
    CLDateComponents* startTaskDate(CLString** resolution) const;
    CLDateComponents* endTaskDate(CLString** resolution) const;
    void addTaskResource(cl_string oid) const;
    void setTaskResources(CLArray* oids) const;
    CLArray* taskResources() const;
    XMLElement* addDate(cl_string start, cl_string end, cl_string startResolution, cl_string endResolution) const;
    XMLElement* addTaskDate(cl_string start, cl_string end, cl_string startResolution, cl_string endResolution) const;

    XMLElement* addConnection(cl_string target, cl_string label) const;
    XMLElement* addHyperlink(cl_string title, cl_string address) const;
    XMLElement* addAttachment(cl_string title, cl_string path, cl_string relativePath, bool embedded) const;
    XMLElement* addFloatingComment(cl_string text) const;
    XMLElement* addFloatingPicture(cl_string title, cl_string path, cl_string relativePath, bool embedded) const;
    XMLElement* addBranchPicture(cl_string title, cl_string path, cl_string relativePath, bool embedded) const;
};
