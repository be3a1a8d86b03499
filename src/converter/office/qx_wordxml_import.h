#pragma once

#include "core/cl_string.h"

#include <map>
#include <string>
#include <vector>

class CLFileWrapper;
class MMDocument;
class QXConverter;
class QXOfficeBookmark;
class QXWordXMLPackager;
class RTFWriter;
class XMLDocument;
class XMLElement;

// One import of a Word document into the native document: a branch per title and heading paragraph,
// the paragraphs between them as the branch's note, and the branch data that the export's bookmarks,
// comments and fields carry.
class qx_wordxml_import {
public:
    qx_wordxml_import(QXConverter* converter, MMDocument* document, QXWordXMLPackager* packager)
        : _converter(converter), _document(document), _packager(packager) {}

    void perform();

    void parseBodyElement(XMLElement* element);
    void parseParagraphElement(XMLElement* element);
    void parseRunElement(XMLElement* element);
    void parseRunProperty(XMLElement* element);
    void applyParagraphStyle(const std::string& style);
    void applyParagraphRun();
    void applyBranchTitle(bool done);
    void applyTextNote();
    void setCurrentBranch(XMLElement* next);
    XMLElement* branch();
    void newRun();
    void clearRunText();

    bool parseBookmarks(XMLElement* element);
    void bookmarkStart(const std::string& name, const std::string& id);
    void bookmarkEnd(const std::string& id);
    bool bookmark(QXOfficeBookmark& bookmark, const char* prefix);
    CLString* dateFromString(const std::string& text);
    bool parseComments(XMLElement* element);
    void addComment(const std::string& id);
    std::string commentStringForId(const std::string& id, bool* found);
    void fieldChar(XMLElement* element);
    void fieldInstr(XMLElement* element);
    void processField(const std::string& instruction, bool atEnd);
    CLFileWrapper* parseDrawing(XMLElement* element);
    bool parseHyperlink(XMLElement* element);
    // "mail", "web", or the type of a file link by its extension.
    std::string linkType(const std::string& target) const;
    CLString* writeResource(CLFileWrapper* file);
    void parseTableElement(XMLElement* element);
    void parseTableRowElement(XMLElement* element);
    // Reads one paragraph of a cell; false for anything else. Paragraphs after the first start with a break.
    bool parseTableCellElement(XMLElement* element, bool first);
    bool parseAltChunk(XMLElement* element);

private:
    bool handledMarks(XMLElement* element);
    // True while a field with the keyword is open.
    bool insideField(const char* keyword) const;
    std::string fullBookmarkName(const std::string& name);

    QXConverter* _converter;
    MMDocument* _document;
    QXWordXMLPackager* _packager;
    XMLDocument* _main = nullptr;
    XMLDocument* _styles = nullptr;
    XMLDocument* _comments = nullptr;
    XMLDocument* _custom = nullptr;
    std::string _outputResources;
    std::string _defaultTitle;
    std::string _headingPrefix;
    std::string _titleStyle;
    XMLElement* _currentRoot = nullptr;
    // The heading number each heading branch was made from; roots count 0.
    std::map<XMLElement*, long> _headingNumbers;
    XMLElement* _currentBranch = nullptr;
    std::map<std::string, std::string> _branchBookmarks;
    int _skipDepth = 0;
    std::map<std::string, std::string> _openNames;
    std::vector<std::string> _openIds;
    std::vector<std::string> _openComments;
    std::vector<std::string> _fields;
    int _contentsDepth = 0;
    std::string _runFormat;
    std::string _runText;
    CLFileWrapper* _runPicture = nullptr;
    std::map<std::string, std::string> _references;
    std::string _floatingCommentText;
    std::string _attachmentText;
    bool _titleDone = false;
    RTFWriter* _note = nullptr;
};
