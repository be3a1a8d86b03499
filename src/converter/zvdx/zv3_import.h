/*
 * Holds the working state of one package import: three pointers supplied by the caller and four
 * more that start out null. The branch-level methods take what they read and the branch they write
 * to as arguments, so they can be applied to one branch after another.
 */
#pragma once

#include "core/cl_string.h"

class CLArray;
class CLCalendar;
class CLFileWrapper;
class CLString;
class MMDocument;
class QXConverter;
class XMLDocument;
class XMLElement;
class ZV3Packager;
class qx_branch;
class qx_style;
class zv3_branch;
class zv3_node;

// One import of a cross-platform package into the job's native document; built, performed once and
// dropped by ZV3Packager::convertToDocument. Owns nothing.
class zv3_import {
public:
    // Stores the pointers without checking or retaining them, so all three objects have to outlive
    // this one.
    zv3_import(QXConverter* converter, MMDocument* document, ZV3Packager* packager)
        : _converter(converter), _document(document), _packager(packager) {}

    void perform();
    void importBranchContentToBranch(zv3_branch& source, qx_branch& target);
    void importFloatingComments(CLArray* elements, qx_branch& target);
    void importFloatingPictures(CLArray* elements, qx_branch& target);
    void importTextNotes(CLArray* elements, qx_branch& target);
    void importConnections(CLArray* elements, qx_branch& target);
    void importAttachments(CLArray* elements, qx_branch& target);
    void importHyperlinks(CLArray* elements, qx_branch& target);
    void importBibliography();
    void importLegend();
    void importStyles();
    void importLayoutToLayout(cl_string layout, cl_string sheet);
    void importUserSettings();
    void importBaseStyle();
    CLCalendar* documentCalendar();
    void importTask(zv3_branch& source, qx_branch& target);
    void importDates(zv3_branch& source, qx_branch& target);
    void importTaskResources();
    void importProject();

    // Static, so it has no access to the converter, document or packager; whatever it needs must
    // come through its two arguments.
    static void importStyleToStyle(zv3_node& source, qx_style& target);

private:
    CLFileWrapper* _pictureFile(XMLElement* element, bool branchPicture);
    CLString* _outputResourcesFolder();

    QXConverter* _converter;
    MMDocument* _document;
    ZV3Packager* _packager;
    // The constructor leaves this and the next three members null, so code that reads them must
    // allow for nothing having been assigned yet.
    XMLDocument* _main = nullptr;
    CLCalendar* _calendar = nullptr;
    CLString* _basePath = nullptr;
    CLString* _outputResources = nullptr;
};
