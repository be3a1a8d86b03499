#pragma once

#include "converter/QXOfficeBookmark.h"
#include "core/cl_string.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class CLArray;
class CLData;
class CLFileWrapper;
class MMDocument;
class QXConverter;
class QXWordXMLPackager;
class XMLDocument;
class XMLElement;

// One export of the native document into a copy of a Word template: the heading tree of the chosen
// branches with their content, comments, task tables, pictures, table of contents and bibliography.
class qx_wordxml_export {
public:
    qx_wordxml_export(QXConverter* converter, MMDocument* document, QXWordXMLPackager* packager)
        : _converter(converter), _document(document), _packager(packager) {}

    void perform();

    // Branch selection and headings.
    void selectRootBranch();
    void collectSubbranchesForParentFilter(XMLElement* parent, CLArray* filter);
    void exportBranch(XMLElement* branch);
    XMLElement* branchForId(cl_string uid);
    std::string numberForUID(const std::string& uid);
    std::string bookmarkId(QXOfficeBookmark& bookmark);
    XMLElement* bookmarkStart(QXOfficeBookmark& bookmark);
    XMLElement* bookmarkEnd(QXOfficeBookmark& bookmark);
    std::string GetLocalizedTitle(XMLDocument* styles);
    std::string GetLocalizedHeadingPrefix(XMLDocument* styles);

    // Branch content.
    void addCommentWithText(char* buffer, cl_string text);
    void exportBranchNotes(XMLElement* branch);
    void exportBranchFloatingComments(XMLElement* branch);
    void exportBranchFloatingPictures(XMLElement* branch);
    void exportBranchAttachments(XMLElement* branch);
    void exportBranchConnections(XMLElement* branch);
    std::vector<XMLElement*> w_paraFromDOCX(CLData* data, bool* ok);
    std::vector<XMLElement*> w_paraFromHTML(CLData* data, bool* ok);
    std::vector<XMLElement*> w_paraFromRTF(CLData* data, bool* ok);

    // Pictures and icons.
    XMLElement* addPicture(cl_string key, cl_string title, cl_string uri, int width, int height, int extentWidth,
                           int extentHeight);
    CLFileWrapper* locateImage(cl_string uri, int width, int height);
    void addMindMapImage();
    void exportBranchImage(XMLElement* branch);
    void exportBranchIcons(XMLElement* branch, XMLElement* paragraph);

    // Table of contents.
    void addAutoupdateTOC();
    void generateTOC();
    XMLElement* createTOCItem(XMLElement* paragraph, bool first);
    void setAutoupdateTOC(bool update);

    // Task information.
    void exportTaskInfo(XMLElement* branch);
    void exportBranchDates(XMLElement* branch, XMLElement* table);

    // Bibliography and citations.
    XMLDocument* createBibliographySources();
    XMLElement* bibliographySource(const std::string& uid);
    std::vector<XMLElement*> bibliographyList();
    void addCitation(cl_string uid);
    void addBibliography();

    // The body child that holds the one node the path matches; 0 unless exactly one matches.
    static size_t contentIndex(XMLElement* element, const char* path);
    static void fixWordNamespaces(XMLElement* root);

private:
    bool option(const char* name) const;
    std::string localized(const char* key) const;
    void insert(XMLElement* element);
    void prepareTemplate();
    void addValueRow(XMLElement* table, const std::string& label, const std::string& value);
    // The name Word stores: a name above Word's 40 characters keeps its prefix and refers to a custom
    // document property that holds the whole name.
    std::string wordBookmarkName(const std::string& name);
    // Runs one item's export; a failure skips the item with a warning.
    void guarded(const char* warning, const std::string& subject, const std::function<void()>& work);

    QXConverter* _converter;
    MMDocument* _document;
    QXWordXMLPackager* _packager;
    XMLDocument* _main = nullptr;
    XMLDocument* _styles = nullptr;
    XMLDocument* _settings = nullptr;
    XMLDocument* _comments = nullptr;
    XMLDocument* _custom = nullptr;
    XMLDocument* _sources = nullptr;
    std::map<std::string, int> _options;
    int _numberingDepth = 3;
    std::string _titleStyle;
    std::string _headingPrefix;
    XMLElement* _body = nullptr;
    std::vector<XMLElement*> _work;
    bool _workMade = false;
    std::map<std::string, XMLElement*> _byUid;
    std::map<std::string, std::string> _shortNumbers;
    size_t _cursor = 0;
    int _nextShortNumber = 0;
    int _nextCommentId = 1;
    int _nextBookmarkId = 1;
    int _nextDrawingId = 1;
    int _nextMediaNumber = 1;
    int _baseLevel = 0;
    size_t _contentsPosition = 0;
    XMLElement* _root = nullptr;
    int _longNames = 0;
};
