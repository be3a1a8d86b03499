#pragma once

#include "converter/qx_node.h"

class CLArray;
class CLFileWrapper;
class QXPackager;

// A handle on a `branch` element of "contents.xml".
class qx_branch : public qx_node {
public:
    qx_branch(XMLElement* element = nullptr) : qx_node(element) {}

    CLString* title() const;
    void setTitle(cl_string title) const;
    int level() const;
    void setLevel(int level) const;
    bool includeInExport() const;
    void setIncludeInExport(bool include) const;
    int percentcomplete() const;
    void setPercentcomplete(int percent) const;
    int priority() const;
    void setPriority(int priority) const;
    CLString* comment() const;
    void setComment(cl_string text) const;
    XMLElement* picture() const;
    // Packs a copy of the image under a new name and points the picture at it; a picture it replaces
    // loses its packed file. A null image removes the picture.
    XMLElement* setPictureTitlePackage(CLFileWrapper* image, cl_string title, QXPackager* packager) const;
    CLArray* icons() const;
    void addIcon(cl_string name) const;
    void setIcons(CLArray* names) const;
    CLString* startDate() const;
    CLString* endDate() const;
    CLString* endDate2() const;
    void setStartDate(cl_string date) const;
    void setEndDate(cl_string date) const;
    void setEndDate2(cl_string date) const;
    void setDates(cl_string start, cl_string end, cl_string end2) const;
    XMLElement* task(cl_string uid, bool create) const;
    CLString* startTaskDate(CLString** resolution) const;
    CLString* endTaskDate(CLString** resolution) const;
    CLString* endTaskDate2() const;
    bool IsManualTask() const;
    void setTaskDates(cl_string start, cl_string end, cl_string startResolution, cl_string endResolution) const;
    CLArray* taskResources() const;
    XMLElement* addTaskResource(cl_string resource) const;
    void setTaskResources(CLArray* resources) const;
    CLArray* subbranches() const;
    CLArray* textNotes() const;
    CLArray* connections() const;
    CLArray* attachments() const;
    CLArray* floatingComments() const;
    CLArray* floatingPictures() const;
    XMLElement* parentBranch() const;
    XMLElement* rootBranch() const;
    XMLElement* addBranchWithTitle(cl_string title) const;
    XMLElement* addBranch(XMLElement* branch) const;
    void addTextNote(XMLElement* note) const;
    XMLElement* addConnection(cl_string title, cl_string target) const;
    XMLElement* addAttachment(cl_string title, cl_string target, cl_string type) const;
    XMLElement* addAttachmentFile(cl_string title, CLFileWrapper* file, QXPackager* packager) const;
    XMLElement* addHyperlink(cl_string title, cl_string target) const;

    // True for a bare e-mail address: no scheme, one "@", a dot in the domain.
    static bool isMailAddress(cl_string text);
};
