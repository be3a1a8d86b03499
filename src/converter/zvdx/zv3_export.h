/*
 * Declares the exporter that moves a native document, reached through MMDocument and qx_branch,
 * into the package behind ZV3Packager. perform() takes no arguments, while the per-branch methods
 * take a source or its element list and a target branch, so content can be carried over one branch
 * at a time. The private fields keep paths and the current layout between those calls.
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

// One export of the job's native document into a copy of the cross-platform template; built,
// performed once and dropped by ZV3Packager::convertFromDocumentUsingTemplate. Owns nothing.
class zv3_export {
public:
    // Keeps the three pointers as given, without a check or a copy, so all three objects must
    // outlive the exporter.
    zv3_export(QXConverter* converter, MMDocument* document, ZV3Packager* packager)
        : _converter(converter), _document(document), _packager(packager) {}

    void perform();
    void exportBranchContentToBranch(qx_branch& source, zv3_branch& target);
    void exportFloatingComments(CLArray* comments, zv3_branch& target);
    void exportFloatingPictures(CLArray* pictures, zv3_branch& target);
    void exportIcons(CLArray* names, zv3_branch& target);
    void exportConnections(CLArray* connections, zv3_branch& target);
    void exportAttachments(CLArray* attachments, zv3_branch& target);
    void exportTextNotes(CLArray* notes, zv3_branch& target);
    XMLElement* exportBranchPicture(XMLElement* picture, zv3_branch& target);
    CLFileWrapper* locateImage(cl_string address, int width, int height);
    void exportBibliography();
    void exportLegend();
    void exportStyles();
    void exportLayoutToLayout(cl_string sheet, cl_string layout);
    void exportUserSettings();
    void exportBaseStyle();
    void setDocumentCalendar(CLCalendar* calendar);
    void exportTask(qx_branch& source, zv3_branch& target);
    void exportBranchDates(qx_branch& source, zv3_branch& target);
    void exportDates(cl_string start, cl_string end, cl_string end2, zv3_branch& target);
    void exportTaskDates(cl_string start, cl_string end, cl_string startResolution, cl_string endResolution,
                         zv3_branch& target);
    void exportTaskResources();
    void exportProject();

    // Static because it works on its two arguments alone: it can be called without an exporter and
    // has no access to the fields of one.
    static void exportStyleToStyle(qx_style& source, zv3_node& target);

private:
    // Writes a located file out (into the output resources folder, or embedded); false without a file.
    void _placeFloating(zv3_node& item);
    bool _placeFile(CLFileWrapper* file, CLString** path, CLString** relativePath, bool* embedded);

    QXConverter* _converter;
    MMDocument* _document;
    ZV3Packager* _packager;
    XMLDocument* _main = nullptr;
    CLString* _basePath = nullptr;
    CLString* _outputResources = nullptr;
    // Points at a string literal, so nothing has to free it; text assigned later must live as long
    // as the exporter uses it.
    const char* _layout = "mindmap.styles";
};
