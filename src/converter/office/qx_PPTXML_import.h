#pragma once

#include "converter/qx_branch.h"
#include "core/cl_string.h"

#include <map>
#include <string>
#include <vector>

class CLArray;
class CLData;
class CLFileWrapper;
class CLMutableArray;
class CLString;
class MMDocument;
class QXConverter;
class QXPPTXMLPackager;
class XMLDocument;
class XMLElement;
class XMLNode;

// One import of a presentation into the native document: a branch per slide under the first slide's
// branch, with the items the PowerPoint export marked by shape names, other text as notes and the
// speaker notes as comments; with "powerpoint-bullets-branches" the bullet lists rebuild the tree.
class qx_PPTXML_import {
public:
    struct Slide {
        XMLDocument* document;
        std::string path;
    };

    qx_PPTXML_import(QXConverter* converter, MMDocument* document, QXPPTXMLPackager* packager)
        : _converter(converter), _document(document), _packager(packager) {}

    void perform();

    std::vector<Slide> powerPoint_Slides();
    CLData* powerPoint_dataForRelationId(XMLDocument* slide, cl_string rId);
    CLFileWrapper* powerPoint_imageDataForRelationId(XMLDocument* slide, cl_string rId, cl_string name,
                                                     cl_string description);
    static std::string _pptx_wordMLToString(XMLElement* element);
    // The paragraphs as HTML, their text escaped.
    static std::string _pptx_wordMLToHTMLString(XMLElement* element);
    CLData* _pptx_HTMLDataFromWordML(XMLElement* txBody);
    static const char* hyperlinkType(const std::string& url);
    void fixNumberingTitle(qx_branch branch);

private:
    struct PendingConnection {
        XMLElement* paragraph;
        std::string target;
        XMLElement* branch;
    };

    void _slide(const Slide& slide, size_t position);
    void _handle(XMLNode* shape) { _handled.push_back(shape); }
    bool _isHandled(XMLNode* shape) const;
    CLString* _relationshipTarget(XMLDocument* slide, const std::string& rId, bool* external = nullptr);
    void _mediaAttachment(XMLDocument* slide, XMLElement* picture, qx_branch branch);
    void _tableNote(XMLElement* frame, qx_branch branch);
    // Warns of a graphic frame that holds no table.
    void _ignoredFrame(XMLElement* frame, size_t position);
    // Adds the HTML as a text note of the branch.
    void _addHTMLNote(CLData* html, qx_branch branch);
    void _comment(const Slide& slide, qx_branch branch);
    void _arrangeBulletLists();

    QXConverter* _converter;
    MMDocument* _document;
    QXPPTXMLPackager* _packager;
    bool _bullets = false;
    CLString* _outputResources = nullptr;
    XMLElement* _root = nullptr;
    bool _rootTaken = false;
    std::map<std::string, XMLElement*> _branchesBySlide;
    std::vector<std::pair<std::vector<std::string>, XMLElement*>> _bulletLists;
    std::vector<PendingConnection> _connections;
    int _numbering = -1, _startLevel = -1;
    bool _numberingFound = false;
    std::vector<XMLNode*> _handled;
};
