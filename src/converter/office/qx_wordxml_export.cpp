/*
 * Turns a mind map document into a Word document by filling a template package. perform runs the
 * steps in a fixed order: read the options, load the parts, clear the template's sample content,
 * choose the branches, write each one, then add the bibliography and contents and commit. Output
 * reaches the body through insert, which advances a shared cursor that prepareTemplate sets first.
 * Bookmark, comment and short-number counters are shared in the same way, so ids follow the order
 * of writing. The generated contents list comes late because it is built from the headings already
 * written.
 */
#include "converter/office/qx_wordxml_export.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/office/OfficeXMLSupport.h"
#include "converter/office/QXWordXMLPackager.h"
#include "converter/office/WordBookmarks.h"
#include "converter/office/WordprocessingML.h"
#include "converter/qx_branch.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLDate.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "core/cl_exception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Options read with a default of 0, so a converter that does not set them leaves the feature off.
const char* const FlagOptions[] = {"msword-branch-textnotes",
                                   "msword-branch-pictures",
                                   "msword-branch-comments",
                                   "msword-branch-floatingcomments",
                                   "msword-branch-floatingpictures",
                                   "msword-branch-connections",
                                   "msword-attached-text_as_hypelink",
                                   "msword-attached-button_as_hypelink",
                                   "msword-attached-hypelink",
                                   "msword-attached-flash_as_hypelink",
                                   "msword-attached-video_as_hypelink",
                                   "msword-attached-sound_as_hypelink",
                                   "msword-attached-image_as_hypelink",
                                   "msword-attached-image_in_document",
                                   "msword-mindmap_preview",
                                   "msword-table_of_contents",
                                   "msword-display_name_of_objects",
                                   "msword-branch-icons",
                                   "msword-branch-dates",
                                   "msword-branch-priority",
                                   "msword-branch-completion",
                                   "msword-branch-resources",
                                   "msword-embed_attachments",
                                   "msword-branch-textnotes_altchunks",
                                   "msword-table_of_contents_autoupdate",
                                   "msword-bibliography_autoupdate",
                                   "msword-citations_autoupdate"};

// Pairs an option with the value used when the converter does not set it, for options whose
// default is not 0.
struct DefaultOption {
    const char* name;
    int value;
};
const DefaultOption DefaultOptions[] = {{"msword-textnote-matchsourceformatting", 1},
                                        {"msword-citations", 1},
                                        {"msword-bibliography", 1},
                                        {"msword-include_title_page", 1},
                                        {"msword-bibliography_style_enum", -1}};

// The "w:styleId" of the last style with the display name, or the fallback.
std::string styleIdForName(XMLDocument* styles, const char* name, const char* fallback) {
    std::string found;
    bool any = false;
    XMLElement* root = styles ? styles->rootElement() : nullptr;
    for (XMLElement* style : office::children(root)) {
        if (!office::named(style, "w:style"))
            continue;
        XMLElement* n = office::child(style, "w:name");
        // The display name is compared because it stays the same in localized Word templates while
        // the style id changes: a German template may have the name "heading 1" with the id
        // "berschrift1". The comparison is exact, including case.
        if (n && office::attribute(n, "w:val") == name) {
            any = true;
            found = office::hasAttribute(style, "w:styleId") ? office::attribute(style, "w:styleId") : fallback;
        }
    }
    // An empty result tells the callers that no style has the name. The fallback stands for a
    // different case, a matching style without an id.
    return any ? found : std::string();
}

} // namespace

bool qx_wordxml_export::option(const char* name) const {
    // An unknown name counts as off, and any value other than 0 as on, so a default of -1 also
    // reads as on.
    auto found = _options.find(name);
    return found != _options.end() && found->second != 0;
}

std::string qx_wordxml_export::localized(const char* key) const {
    CLMutableDictionary* strings = _converter->localizedStrings();
    auto* text =
        strings ? dynamic_cast<CLString*>(strings->objectForKey(CLString::stringWithUTF8String(key))) : nullptr;
    // The key doubles as the text when there is no string table or no entry, so callers pass
    // readable English such as "Start Date".
    return text ? text->UTF8String() : key;
}

void qx_wordxml_export::insert(XMLElement* element) {
    // Inserting at the cursor instead of appending keeps template content behind the sample area,
    // such as the closing w:sectPr, after the exported text. Consecutive calls keep their order
    // because the cursor moves on by one each time.
    _body->insertChildAtIndex(element, _cursor++);
}

void qx_wordxml_export::perform() {
    // 1. Options.
    for (const char* name : FlagOptions)
        _options[name] = _converter->propertyInt(name, 0);
    // Must be complete before prepareTemplate runs, since that already asks for the title page and
    // bibliography options.
    for (const DefaultOption& entry : DefaultOptions)
        _options[entry.name] = _converter->propertyInt(entry.name, entry.value);
    _numberingDepth = _converter->propertyInt("msword-numbering_until", 3);
    // An autoupdate option switches its base feature on, so later code can test the base option
    // for whether and the autoupdate option for how.
    if (option("msword-table_of_contents_autoupdate"))
        _options["msword-table_of_contents"] = 1;
    if (option("msword-bibliography_autoupdate"))
        _options["msword-bibliography"] = 1;
    if (option("msword-citations_autoupdate"))
        _options["msword-citations"] = 1;
    // Both are looked up once and kept, and they depend on the template's styles, so a new run has
    // to start with them empty.
    _titleStyle.clear();
    _headingPrefix.clear();

    // 2. A template becomes a document of its kind.
    std::string type = office::str(_packager->contentTypeForPath("/word/document.xml"));
    // The order of the tests matters. The content type of a macro template contains both
    // "macroEnabledTemplate" and a lowercase "template", so the plain test placed first would
    // catch it and drop the macro-enabled kind.
    if (type.find("macroEnabledTemplate") != std::string::npos)
        _packager->setContentTypeForPath("application/vnd.ms-word.document.macroEnabled.main+xml",
                                         "/word/document.xml");
    else if (type.find("template") != std::string::npos)
        _packager->setContentTypeForPath(
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", "/word/document.xml");

    // 3. Parts.
    _main = _packager->documentAtPath("/word/document.xml");
    // A package that lacks one of the required parts fails its assertion in this section, before
    // any of the body has been changed.
    CL_PARAMETER_ASSERT(_main && _main->rootElement(), "document");
    _styles = _packager->documentAtPath("/word/styles.xml");
    CL_PARAMETER_ASSERT(_styles, "styles");
    _settings = _packager->documentAtPath("/word/settings.xml");
    CL_PARAMETER_ASSERT(_settings, "settings");
    _comments = _packager->documentAtPathOfficeType("/word/comments.xml", "wordprocessingml.comments", true, nullptr);
    CL_PARAMETER_ASSERT(_comments, "comments");
    // Word finds the comments part through a relationship of the main document, so the part alone
    // is not enough.
    _packager->addRelationshipDocumentTargetMode("comments", _main, "comments.xml", "Internal");
    _custom = _packager->documentAtPathOfficeType("/docProps/custom.xml", "custom-properties", true, nullptr);
    CL_PARAMETER_ASSERT(_custom, "custom");
    _packager->addRelationshipDocumentTargetMode(
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties", nullptr,
        "docProps/custom.xml", nullptr);

    // 4, 5. Body and the template's sample content.
    _body = office::child(_main->rootElement(), "w:body");
    // prepareTemplate and insert use the body without a check of their own.
    CL_PARAMETER_ASSERT(_body, "body");
    prepareTemplate();

    // 6, 7, 8. Counters, namespaces and media types.
    _nextShortNumber = 0;
    // These ids count up over the whole document, because Word expects each bookmark and comment
    // id to occur once among its kind.
    _nextCommentId = _nextBookmarkId = _nextDrawingId = _nextMediaNumber = 1;
    // Stays 0 unless selectRootBranch picks a branch from inside the tree, so this reset has to
    // come before that call.
    _baseLevel = 0;
    _contentsPosition = 0;
    // The elements inserted later carry prefixes in their names, which must be bound on the root
    // for the saved XML to be valid.
    fixWordNamespaces(_main->rootElement());
    // A package must declare a media type for each file extension it holds, otherwise Word reports
    // the document as damaged.
    const char* const types[][2] = {{"gif", "image/gif"},   {"png", "image/png"},   {"jpeg", "image/jpeg"},
                                    {"jpg", "image/jpeg"},  {"ico", "image/ico"},   {"tif", "image/tiff"},
                                    {"tiff", "image/tiff"}, {"bmp", "image/bmp"},   {"rtf", "application/rtf"},
                                    {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"}, {"html", "application/xhtml+xml"}};
    for (const auto& entry : types)
        _packager->addExtensionContentType(entry[0], entry[1]);

    // 9. The character style of connections.
    XMLElement* stylesRoot = _styles->rootElement();
    bool hasReferenceStyle = false;
    for (XMLElement* style : office::children(stylesRoot))
        if (office::named(style, "w:style") && office::attribute(style, "w:styleId") == "SubtleReference")
            hasReferenceStyle = true;
    // A template that already has the style keeps its own look, and a second style with the same
    // id is avoided.
    if (stylesRoot && !hasReferenceStyle)
        stylesRoot->addChild(
            elems(elem("w:style", "w:type", "character", "w:styleId", "SubtleReference"),
                  {elem("w:name", "w:val", "Subtle Reference"), elem("w:basedOn", "w:val", "DefaultParagraphFont"),
                   elem("w:uiPriority", "w:val", "31"), elem("w:qFormat"),
                   elems("w:rPr", {elem("w:smallCaps"), elem("w:color", "w:val", "C0504D", "w:themeColor", "accent2"),
                                   elem("w:u", "w:val", "single")})}));

    // 10. Branches to export.
    selectRootBranch();

    // 11, 12, 13. Document properties and the template's placeholders.
    std::string title = office::str(_document->documentTitle());
    if (!office::str(_document->documentAuthor()).empty())
        _packager->setDocumentCreator(_document->documentAuthor());
    const std::pair<CLString*, const char*> core[] = {{_document->documentKeywords(), "cp:keywords"},
                                                      {_document->documentComments(), "dc:description"},
                                                      {_document->documentCategory(), "cp:category"},
                                                      {_document->documentSubject(), "dc:subject"}};
    // Only filled values are passed on, so an empty one leaves the property as it was.
    for (const auto& [value, name] : core)
        if (!office::str(value).empty())
            _packager->setCoreDocumentProperty(value, name);
    // The fallback reads the root branch, which is why the branches are selected before the
    // properties are set.
    if (title.empty())
        title = office::str(qx_branch(_root).title());
    _packager->setDocumentTitle(title);
    if (!office::str(_document->documentCompany()).empty())
        _packager->setAppDocumentProperty(_document->documentCompany(), "Company");
    if (!office::str(_document->documentManager()).empty())
        _packager->setAppDocumentProperty(_document->documentManager(), "Manager");
    // Unlike the core properties above, the placeholders are handed over even when the value is
    // empty.
    _packager->setGlossaryProperty("[Title]", title);
    _packager->setGlossaryProperty("[Company]", _document->documentCompany());
    _packager->setGlossaryProperty("[Author]", _document->documentAuthor());
    _packager->setGlossaryProperty("[Subject]", _document->documentSubject());
    _packager->setGlossaryProperty("[Manager]", _document->documentManager());
    _packager->removeCoreDocumentProperty("dcterms:created");
    _packager->removeCoreDocumentProperty("dcterms:modified");

    // 14, 15. Branches, then the bibliography.
    for (XMLElement* branch : _work)
        exportBranch(branch);
    addBibliography();

    // 16 to 19. Language and the generated table of contents.
    std::string language = office::str(_converter->propertyString("msword-default_doc_language"));
    if (!language.empty()) {
        // Only elements that already name a main language are changed. One that sets just an East
        // Asian or right-to-left language has no w:val and stays as it is.
        for (XMLDocument* part : {_main, _styles}) {
            CLArray* found = cvt::descendantsNamed(part->rootElement(), "w:lang");
            for (size_t i = 0; i < found->count(); ++i) {
                auto* lang = static_cast<XMLElement*>(found->objectAtIndex(i));
                if (office::hasAttribute(lang, "w:val"))
                    cvt::setAttribute(lang, language, "w:val");
            }
        }
    }
    // Waits until the branches are written because it collects their heading paragraphs. The
    // autoupdate variant needs no headings and was already inserted by exportBranch.
    if (option("msword-table_of_contents") && !option("msword-table_of_contents_autoupdate"))
        generateTOC();

    // 20.
    _packager->commitAllDocuments();
}

// Removes the sample paragraphs and content controls between the two markers and leaves the cursor
// where they began. Other nodes, such as tables and w:sectPr, stay. Without a title page, or
// without a start marker, the range begins at 0; without an end marker it runs to the end of the
// body.
void qx_wordxml_export::prepareTemplate() {
    _cursor = 0;
    if (_body->childCount() == 0)
        return;
    const char* startPath = "//w:r[w:t ='%CONTENT_START%']";
    const char* endPath = "//w:r[w:t ='%CONTENT_END%']";
    size_t start = option("msword-include_title_page") ? contentIndex(_body, startPath) : 0;
    // Looked up afresh after each removal, because the marker moves down with the nodes in front
    // of it.
    auto endIndex = [&]() {
        size_t end = contentIndex(_body, endPath);
        return end == 0 ? static_cast<size_t>(_body->childCount()) : end;
    };
    size_t end = endIndex();
    bool endFound = contentIndex(_body, endPath) != 0;
    bool removed = true;
    // Each removal shifts the later indexes, so the scan starts again from start. With start 2,
    // end 5 and three paragraphs, index 2 is removed three times while end goes 4, 3, 2 and the
    // loop stops. A pass that removes nothing ends it as well, which covers ranges where only kept
    // nodes remain.
    while (removed && start < end) {
        removed = false;
        for (size_t i = start; i < end; ++i) {
            XMLNode* node = _body->childAtIndex(i);
            bool paragraph = office::named(node, "w:p");
            bool control = office::named(node, "w:sdt");
            if (!paragraph && !control)
                continue;
            // With the bibliography option on, a control that wraps a bibliography control is
            // spared, so the template's own place for it survives.
            if (control && option("msword-bibliography") &&
                office::path(static_cast<XMLElement*>(node), {"w:sdtContent", "w:sdt", "w:sdtPr", "w:bibliography"}))
                continue;
            _body->removeChildAtIndex(i);
            removed = true;
            end = endIndex();
            break;
        }
    }
    if (endFound) {
        // The end marker lies outside the removed range, so its paragraph needs a removal of its
        // own to keep the marker text out of the result.
        size_t marker = contentIndex(_body, endPath);
        if (marker != 0 && marker == end)
            _body->removeChildAtIndex(marker);
    }
    _cursor = start;
}

// Gives the index of the direct child of element that holds the single match of path. The result 0
// stands for no match, for several matches and for the first child alike, and the callers treat it
// as "no marker".
size_t qx_wordxml_export::contentIndex(XMLElement* element, const char* path) {
    CLArray* nodes = element->nodesForXPathError(path, nullptr);
    if (!nodes || nodes->count() != 1)
        return 0;
    auto* node = static_cast<XMLNode*>(nodes->objectAtIndex(0));
    // The match is a run, which may sit deep inside a table or control, so the walk climbs until
    // it reaches a node directly below element.
    while (node && node->parent() != element)
        node = node->parent();
    return node ? node->index() : 0;
}

void qx_wordxml_export::fixWordNamespaces(XMLElement* root) {
    const char* const spaces[][2] = {{"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
                                     {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
                                     {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
                                     {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
                                     {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"}};
    for (const auto& entry : spaces)
        if (!root->namespaceForPrefix(entry[0]))
            root->addNamespace(XMLNode::namespaceWithNameStringValue(entry[0], entry[1]));
}

// Looks for the root in three passes: by uid among the document's roots, then by title among them,
// then by id in the whole document. An empty name takes the first root at once. The uid pass runs
// over all roots before any title is compared, so a title cannot win over another root's uid.
void qx_wordxml_export::selectRootBranch() {
    std::string name = office::str(_converter->propertyString("RootBranchToExport"));
    CLArray* roots = _document->rootBranches();
    _root = nullptr;
    for (size_t i = 0; roots && i < roots->count() && !_root; ++i) {
        auto* branch = static_cast<XMLElement*>(roots->objectAtIndex(i));
        if (name.empty() || office::str(qx_branch(branch).uid()) == name)
            _root = branch;
    }
    for (size_t i = 0; roots && i < roots->count() && !_root; ++i) {
        auto* branch = static_cast<XMLElement*>(roots->objectAtIndex(i));
        if (office::str(qx_branch(branch).title()) == name)
            _root = branch;
    }
    if (!_root && !name.empty()) {
        _root = _document->branchForId(name);
        // A branch from inside the tree becomes the new top, so heading levels are counted from
        // it. With a base level of 2, a child at level 3 is written as heading 1.
        if (_root)
            _baseLevel = qx_branch(_root).level();
    }
    if (!_root)
        CLException::raiseFormat(QXConverterException, "No root branch to export");
    _work.clear();
    // Marks the list as usable for the collect step and for branchForId, which both assert it.
    _workMade = true;
    // The root goes in without a test, so neither its export flag nor the filter can leave it out.
    _work.push_back(_root);
    collectSubbranchesForParentFilter(_root, _converter->propertyArray("FilteredBranchesToExport"));
}

// Adds the accepted descendants of parent depth first. A branch that is refused takes its whole
// subtree with it, since the recursion only enters accepted ones.
void qx_wordxml_export::collectSubbranchesForParentFilter(XMLElement* parent, CLArray* filter) {
    CL_PARAMETER_ASSERT(_workMade, "work_branches");
    CLArray* subbranches = qx_branch(parent).subbranches();
    for (size_t i = 0; subbranches && i < subbranches->count(); ++i) {
        auto* branch = static_cast<XMLElement*>(subbranches->objectAtIndex(i));
        bool taken = false;
        // Without a filter the branch's own export flag decides. With one, only the listed uids
        // count, so an empty filter array accepts no subbranch at all.
        if (!filter) {
            taken = qx_branch(branch).includeInExport();
        } else {
            std::string uid = office::str(qx_branch(branch).uid());
            for (size_t j = 0; j < filter->count() && !taken; ++j)
                taken = uid == cvt::text(static_cast<CLString*>(filter->objectAtIndex(j)));
        }
        if (!taken)
            continue;
        _work.push_back(branch);
        collectSubbranchesForParentFilter(branch, filter);
    }
}

// Searches the exported branches only, so null can also mean that the branch exists in the
// document but was not selected.
XMLElement* qx_wordxml_export::branchForId(cl_string uid) {
    CL_PARAMETER_ASSERT(_workMade, "work_branches");
    // The index is built on the first lookup, so the work list has to be final by then. Of several
    // branches with the same uid, the last one is kept.
    if (_byUid.empty())
        for (XMLElement* branch : _work)
            _byUid[office::str(qx_branch(branch).uid())] = branch;
    auto found = _byUid.find(cvt::text(uid));
    return found == _byUid.end() ? nullptr : found->second;
}

std::string qx_wordxml_export::numberForUID(const std::string& uid) {
    // A branch without uid gets a number of its own, so that bookmark names stay unique.
    if (uid.empty())
        return std::to_string(_nextShortNumber++);
    // Short uids are used as they are. Longer ones get a running number, which keeps bookmark
    // names below Word's length limit: a uid of 7 characters stays, one of 8 is replaced.
    if (uid.size() <= 7)
        return uid;
    // The same long uid must give the same number each time, or links to a branch would not match
    // the bookmark on its heading.
    auto found = _shortNumbers.find(uid);
    if (found != _shortNumbers.end())
        return found->second;
    std::string number = std::to_string(_nextShortNumber++);
    _shortNumbers[uid] = number;
    return number;
}

std::string qx_wordxml_export::bookmarkId(QXOfficeBookmark& bookmark) {
    // Repeated calls return the id assigned first. Callers rely on this when they put the id into
    // the name before asking for the start element.
    if (bookmark.idText().empty())
        bookmark.setIdText(std::to_string(_nextBookmarkId++));
    return bookmark.idText();
}

XMLElement* qx_wordxml_export::bookmarkStart(QXOfficeBookmark& bookmark) {
    std::string id = bookmarkId(bookmark);
    return elem("w:bookmarkStart", "w:id", id, "w:name", wordBookmarkName(bookmark.name()));
}

XMLElement* qx_wordxml_export::bookmarkEnd(QXOfficeBookmark& bookmark) {
    // Reads the id without assigning one, so bookmarkStart or bookmarkId has to come first for the
    // same bookmark, or the pair would not match.
    return elem("w:bookmarkEnd", "w:id", bookmark.idText());
}

std::string qx_wordxml_export::GetLocalizedTitle(XMLDocument* styles) {
    if (_titleStyle.empty()) {
        _titleStyle = styleIdForName(styles, "Title", "Title");
        if (_titleStyle.empty())
            _titleStyle = "Title";
    }
    return _titleStyle;
}

std::string qx_wordxml_export::GetLocalizedHeadingPrefix(XMLDocument* styles) {
    if (_headingPrefix.empty()) {
        std::string id = styleIdForName(styles, "heading 1", "Heading1");
        // Drops the level digit so that exportBranch can append its own: "Heading1" gives
        // "Heading", and "berschrift1" gives "berschrift". An id too short to have a prefix falls
        // back to "Heading".
        _headingPrefix = id.size() > 1 ? id.substr(0, id.size() - 1) : "Heading";
    }
    return _headingPrefix;
}

void qx_wordxml_export::exportBranch(XMLElement* element) {
    // Every branch of the work list is written: the collect step has applied the export flags, and a
    // filter names branches whatever their flags.
    qx_branch branch(element);
    bool isRoot = element == _root;
    std::string style;
    if (isRoot) {
        style = GetLocalizedTitle(_styles);
    } else {
        // Word has nine heading levels, so deeper branches all share level 9: a level of 12 with a
        // base of 0 gives 9.
        int n = std::clamp(branch.level() - _baseLevel, 0, 9);
        style = GetLocalizedHeadingPrefix(_styles) + std::to_string(n);
    }
    std::string number = numberForUID(office::str(branch.uid()));
    // This bookmark encloses everything written for the branch itself, from before the heading to
    // the last insert below. Subbranches are separate entries in the work list and follow after
    // its end.
    QXOfficeBookmark span("_ZV3BS");
    span += number;
    insert(bookmarkStart(span));
    QXOfficeBookmark scale("_ZV3TS");
    // The root also gets a bookmark that records the document's timescale. It opens inside the
    // branch's span and closes before it.
    if (isRoot) {
        scale += office::str(_document->timescale());
        scale += std::stoi(bookmarkId(scale));
        insert(bookmarkStart(scale));
    }
    XMLElement* paragraph = w_p({elem("w:pStyle", "w:val", style)});
    // An empty buffer means that there is no comment. Once filled, the same id ties together the
    // range start, the range end, the reference run and the entry in the comments part.
    char commentId[40] = "";
    std::string comment = office::str(branch.comment());
    if (option("msword-branch-comments") && !comment.empty()) {
        addCommentWithText(commentId, comment);
        paragraph->addChild(elem("w:commentRangeStart", "w:id", commentId));
    }
    QXOfficeBookmark title("BRANCH");
    title += number;
    paragraph->addChild(bookmarkStart(title));
    paragraph->addChild(w_r(branch.title()));
    paragraph->addChild(bookmarkEnd(title));
    if (commentId[0]) {
        paragraph->addChild(elem("w:commentRangeEnd", "w:id", commentId));
        paragraph->addChild(elems("w:r", {elem("w:rPr"), elem("w:commentReference", "w:id", commentId)}));
    }
    if (option("msword-branch-icons"))
        exportBranchIcons(element, paragraph);
    insert(paragraph);
    // Remembered so that the end of the method can tell whether anything followed the heading.
    size_t headingEnd = _cursor;
    if (isRoot) {
        if (option("msword-mindmap_preview"))
            addMindMapImage();
        if (option("msword-table_of_contents")) {
            // Recorded behind the heading and the preview step. Later inserts happen at or after
            // this index, so it still points to the same spot when generateTOC uses it.
            _contentsPosition = _cursor;
            if (option("msword-table_of_contents_autoupdate"))
                addAutoupdateTOC();
        }
    }
    addCitation(branch.uid());
    exportTaskInfo(element);
    if (option("msword-branch-pictures"))
        exportBranchImage(element);
    if (option("msword-branch-textnotes"))
        exportBranchNotes(element);
    if (option("msword-branch-floatingcomments"))
        exportBranchFloatingComments(element);
    if (option("msword-branch-floatingpictures"))
        exportBranchFloatingPictures(element);
    // One call covers the attachments of the branch, so the first option that is on triggers it
    // and the break prevents a second export of the same attachments.
    for (const char* name :
         {"msword-attached-text_as_hypelink", "msword-attached-button_as_hypelink", "msword-attached-hypelink",
          "msword-attached-flash_as_hypelink", "msword-attached-video_as_hypelink", "msword-attached-sound_as_hypelink",
          "msword-attached-image_as_hypelink", "msword-attached-image_in_document"}) {
        if (option(name)) {
            exportBranchAttachments(element);
            break;
        }
    }
    if (option("msword-branch-connections"))
        exportBranchConnections(element);
    // A branch with no content below its heading gets an empty paragraph, so that two headings do
    // not directly follow each other.
    if (_cursor == headingEnd) {
        XMLElement* t = w_t("");
        insert(elems("w:p", {elem("w:pPr"), elems("w:r", {elem("w:rPr"), t})}));
    }
    if (isRoot)
        insert(bookmarkEnd(scale));
    insert(bookmarkEnd(span));
}

// Word limits bookmark names to 40 characters. A longer name is replaced by a short key, and the
// full name is stored as a custom document property under that key, from which it can be
// recovered.
std::string qx_wordxml_export::wordBookmarkName(const std::string& name) {
    constexpr size_t WordLimit = 40;
    if (name.size() <= WordLimit)
        return name;
    // The search skips a leading underscore, so "_ZV3TR_..." splits at index 6 and keeps "_ZV3TR"
    // as its prefix. A name without a further underscore contributes its first 20 characters.
    size_t separator = name.find('_', name[0] == '_' ? 1 : 0);
    std::string prefix = name.substr(0, separator == std::string::npos ? WordLimit / 2 : separator);
    std::string key = wordbookmarks::longKey(prefix, ++_longNames);
    XMLElement* root = _custom->rootElement();
    // Property ids in this part start at 2, so with three properties present the new one gets 5.
    size_t pid = 2 + office::children(root).size();
    XMLElement* property =
        elem("property", "fmtid", "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}", "pid", std::to_string(pid), "name", key);
    XMLElement* value = elem("vt:lpwstr");
    value->setStringValue(name);
    property->addChild(value);
    root->addChild(property);
    return key;
}

// Runs one piece of the export so that a cl_exception becomes a warning with the subject filled
// in. Exceptions of other types pass through. What work had already inserted stays in the
// document, so work should do what can fail before it writes.
void qx_wordxml_export::guarded(const char* warning, const std::string& subject, const std::function<void()>& work) {
    try {
        work();
    } catch (const cl_exception&) {
        // The rest of the export goes on.
        _converter->addWarning(warning, subject.c_str());
    }
}

// Comments.

void qx_wordxml_export::addCommentWithText(char* buffer, cl_string text) {
    // The buffer receives the new comment id as decimal text and must hold at least 40 characters,
    // the size given to snprintf below.
    CL_PARAMETER_ASSERT(_comments && _comments->rootElement(), "comments");
    CL_PARAMETER_ASSERT(!text.isNull(), "text");
    XMLElement* paragraph = w_p({elem("w:pStyle", "w:val", "CommentText")});
    XMLElement* instruction = elem("w:instrText", "xml:space", "preserve");
    elems(paragraph,
          {w_fldCharPlain("begin"), elems(w_r(" ", {elem("w:rStyle", "w:val", "CommentReference")}), {instruction}),
           w_fldCharPlain("end"),
           elems(w_r(" ", {elem("w:rStyle", "w:val", "CommentReference")}), {elem("w:annotationRef")}), w_r_nl(text)});
    std::string author = office::str(_document->documentAuthor());
    CLString* date = _packager->formatDate(CLDate::date());
    std::snprintf(buffer, 40, "%d", _nextCommentId++);
    // Word requires an author on each comment, so a fixed name stands in when the document has
    // none.
    XMLElement* comment = elem("w:comment", "w:id", buffer, "w:author", author.empty() ? "Plexmora" : author, "w:date",
                               date, "w:initials", "");
    comment->addChild(paragraph);
    _comments->rootElement()->addChild(comment);
}

// Table of contents.

void qx_wordxml_export::addAutoupdateTOC() {
    // With a numbering depth of 3 the instruction covers headings 1 to 3; \h makes the entries
    // links and \z hides page numbers in web view. The field is written without entries, and Word
    // fills it in when it updates the fields.
    std::string instruction = "TOC \\o '1-" + std::to_string(_numberingDepth) + "' \\h \\z";
    insert(elems(w_p({elem("w:pStyle", "w:val", "TOC1")}), {elem("w:fldSimple", "w:instr", instruction)}));
    insert(w_pagebr());
    setAutoupdateTOC(true);
}

namespace {

// The level of a heading style id ("Heading2" gives 2), 0 when it is not one.
int headingLevel(const std::string& style) {
    // Case is ignored, and at least one character must follow the word. If that is not a digit,
    // atoi gives 0, the same answer as for other styles.
    if (style.size() < 8 || office::lowercase(style.substr(0, 7)) != "heading")
        return 0;
    return std::atoi(style.c_str() + 7);
}

} // namespace

// Builds the contents list from the finished headings and places it at the position noted by
// exportBranch. The entries are kept aside until the scan is over and then inserted in document
// order.
void qx_wordxml_export::generateTOC() {
    std::vector<XMLElement*> entries;
    CLArray* paragraphs = cvt::descendantsNamed(_main->rootElement(), "w:p");
    for (size_t i = 0; i < paragraphs->count(); ++i) {
        auto* paragraph = static_cast<XMLElement*>(paragraphs->objectAtIndex(i));
        XMLElement* style = office::path(paragraph, {"w:pPr", "w:pStyle"});
        if (!style || !office::hasAttribute(style, "w:val"))
            continue;
        int n = headingLevel(office::attribute(style, "w:val"));
        if (n < 1 || n > _numberingDepth)
            continue;
        // The flag stays true until an entry has really been made, so a skipped heading does not
        // lose the start of the field that the first entry carries.
        if (XMLElement* entry = createTOCItem(paragraph, entries.empty()))
            entries.push_back(entry);
    }
    size_t saved = _cursor;
    _cursor = _contentsPosition;
    if (!entries.empty()) {
        for (XMLElement* entry : entries)
            insert(entry);
        // Closes the field opened in the first entry. Without entries no field was opened, so the
        // closing paragraph is left out too, while the page break is still written.
        insert(elems("w:p", {w_fldCharPlain("end")}));
    }
    insert(w_pagebr());
    _contentsPosition = _cursor;
    _cursor = saved;
    // The page number fields are written without results, so Word has to update them when the
    // document is opened.
    setAutoupdateTOC(true);
}

XMLElement* qx_wordxml_export::createTOCItem(XMLElement* paragraph, bool first) {
    XMLElement* properties = office::child(paragraph, "w:pPr");
    XMLElement* style = office::child(properties, "w:pStyle");
    if (!style || !office::hasAttribute(style, "w:val"))
        return nullptr;
    int n = headingLevel(office::attribute(style, "w:val"));
    // The text is taken from the first run only, which is where exportBranch puts the title. A
    // heading with an empty title gets no entry and stays unbookmarked.
    XMLElement* run = office::child(paragraph, "w:r");
    std::string text = office::textOf(office::child(run, "w:t"));
    if (text.empty() || n == 0 || n > _numberingDepth)
        return nullptr;
    // The heading's bookmark: "_Toc44000" followed by the next id plus one.
    QXOfficeBookmark bookmark;
    int id = _nextBookmarkId;
    // With 7 as the next id the name is "_Toc440008" while the bookmark's id is 7. The name stays
    // far below 40 characters, so bookmarkStart does not shorten it and the link and PAGEREF below
    // can use it directly.
    std::string name = "_Toc44000" + std::to_string(id + 1);
    bookmark.init(name.c_str());
    bookmarkId(bookmark);
    // The paragraph properties have to stay the first child of w:p, so the bookmark starts right
    // behind them and ends after the last run.
    paragraph->insertChildAtIndex(bookmarkStart(bookmark), properties->index() + 1);
    paragraph->addChild(bookmarkEnd(bookmark));
    XMLElement* entry = w_p({elem("w:pStyle", "w:val", "TOC" + std::to_string(n)),
                             elems("w:tabs", {elem("w:tab", "w:val", "right", "w:leader", "dot", "w:pos", "9350")})});
    // The first entry carries the start of the contents field, and generateTOC adds the matching
    // end after the last one. The entries in between form the result that Word replaces on an
    // update.
    if (first) {
        std::string instruction = " TOC \\o \"1-" + std::to_string(_numberingDepth) + "\" \\h \\z \\u ";
        elems(entry, {w_fldChar("begin"), w_instr(instruction), w_fldChar("separate")});
    }
    XMLElement* hyperlink = elem("w:hyperlink", "w:anchor", name, "w:history", "1");
    // The whole line is one link: the title, a tab to the dotted right edge and a PAGEREF field
    // for the page. The tab and the page field are marked to be hidden in web view, where pages
    // have no meaning.
    elems(hyperlink,
          {w_r(text, {elem("w:rStyle", "w:val", "Hyperlink")}),
           elems(w_r(nullptr, {elem("w:webHidden")}), {elem("w:tab")}), w_fldChar("begin", {elem("w:webHidden")}),
           w_instr(" PAGEREF " + name + " \\h ", {elem("w:webHidden")}), w_fldChar("end", {elem("w:webHidden")})});
    entry->addChild(hyperlink);
    return entry;
}

// Sets w:updateFields, which tells Word to refresh the fields on opening. An element already in
// the settings is changed in place, so repeated calls do not add a second one.
void qx_wordxml_export::setAutoupdateTOC(bool update) {
    CL_PARAMETER_ASSERT(_settings && _settings->rootElement(), "settings");
    XMLElement* root = _settings->rootElement();
    XMLElement* element = office::child(root, "w:updateFields");
    if (!element) {
        element = elem("w:updateFields");
        root->addChild(element);
    }
    cvt::setAttribute(element, update ? "true" : "false", "w:val");
}
