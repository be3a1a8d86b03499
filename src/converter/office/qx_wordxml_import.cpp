/*
 * Turns the parts of a Word document into a tree of branches with titles, pictures, links and
 * notes. perform() loads the parts, finds the title and heading style ids and walks body,
 * paragraph and run elements in document order. Each run collects text, format and picture in
 * shared fields, and applyParagraphRun() sends them where the open fields and bookmarks point.
 * Title and heading paragraphs switch the current branch; setCurrentBranch() completes the branch
 * being left, so it has to run once more after the last element. Connections come last, when their
 * targets are known.
 */
#include "converter/office/qx_wordxml_import.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/office/OfficeXMLSupport.h"
#include "converter/office/QXWordXMLPackager.h"
#include "converter/office/qx_wordxml_export.h"
#include "converter/qx_branch.h"
#include "converter/qx_reference.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLFileManager.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableString.h"
#include "core/CLString.h"
#include "core/RTFWriter.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstdlib>
#include <cstring>

namespace {

// An absolute, standardised form of a path.
std::string wordAbsolutePath(CLString* path) {
    CLString* standard = path->stringByStandardizingPath();
    if (!standard->isAbsolutePath())
        standard = CLFileManager::defaultManager()->currentDirectoryPath()->stringByAppendingPathComponent(standard);
    return office::str(standard);
}

// The style id of the last style with the display name; `found` tells whether there was one.
std::string styleId(XMLDocument* styles, const char* name, const char* fallback, bool* found) {
    // Word keeps built-in display names such as "heading 1" fixed while style ids can follow the
    // language, so the lookup goes by name. Without a match the id stays empty and the caller
    // picks a replacement; `fallback` serves only a matching style that has no id.
    std::string id;
    *found = false;
    for (XMLElement* style : office::children(styles->rootElement())) {
        XMLElement* n = office::child(style, "w:name");
        if (office::named(style, "w:style") && n && office::attribute(n, "w:val") == name) {
            *found = true;
            id = office::hasAttribute(style, "w:styleId") ? office::attribute(style, "w:styleId") : fallback;
        }
    }
    return id;
}

// A new branch whose title the document's text fills in.
XMLElement* untitled(XMLElement* branch) {
    // Branches are created with "-" because addBranchWithTitle() rejects an empty title.
    // applyBranchTitle() appends to what is there, so without this reset the text "Plan" would
    // become "-Plan".
    qx_branch(branch).setTitle("");
    return branch;
}

} // namespace

void qx_wordxml_import::perform() {
    CLString* base = _converter->outputFilePath();
    CL_PARAMETER_ASSERT(base, "basepath");
    wordAbsolutePath(base);
    if (CLString* resources = _converter->propertyString("OutputResourcesFilePath"))
        if (resources->length())
            _outputResources = wordAbsolutePath(resources);
    _defaultTitle = office::str(_converter->propertyString("import-default_title"));
    // The main part, the styles and the settings are required. Comments and custom properties may
    // be absent, and the custom part is asked for only after its file was found in the package.
    _main = _packager->documentAtPath("/word/document.xml");
    CL_PARAMETER_ASSERT(_main && _main->rootElement(), "document");
    _styles = _packager->documentAtPath("/word/styles.xml");
    CL_PARAMETER_ASSERT(_styles && _styles->rootElement(), "styles");
    CL_PARAMETER_ASSERT(_packager->documentAtPath("/word/settings.xml"), "settings");
    _comments = _packager->documentAtPathOfficeType("/word/comments.xml", "wordprocessingml.comments", false, nullptr);
    if (_packager->fileWrapper()->lookupFileWrapperAtPath("docProps/custom.xml"))
        _custom = _packager->documentAtPath("/docProps/custom.xml");
    _document->removeAllRootBranches();
    // One writer serves the whole import; setCurrentBranch() empties it each time it has handed a
    // note over.
    _note = RTFWriter::alloc()->init()->autorelease();

    bool found = false;
    _titleStyle = styleId(_styles, "Title", "Title", &found);
    if (!found) {
        _converter->addWarning("w: Title style not found");
        _titleStyle = "Title";
    }
    std::string heading = styleId(_styles, "heading 1", "Heading1", &found);
    if (!found) {
        _converter->addWarning("w: heading1 style not found");
        _headingPrefix = "Heading";
    } else {
        // The prefix is the id of heading 1 without its last character, so "Heading1" gives
        // "Heading". An empty id leaves the prefix empty, and applyParagraphStyle() then takes no
        // paragraph for a heading.
        _headingPrefix = heading.empty() ? heading : heading.substr(0, heading.size() - 1);
    }
    qx_wordxml_export::fixWordNamespaces(_main->rootElement());
    XMLElement* body = office::child(_main->rootElement(), "w:body");
    for (XMLElement* element : office::children(body))
        parseBodyElement(element);
    // Leaving the last branch is what gives it its default title and its note. This has to come
    // before the connections below, which copy the titles of their targets.
    setCurrentBranch(nullptr);
    CLArray* roots = _document->rootBranches();
    // A document without paragraphs has an untitled centre.
    if (!roots || roots->count() == 0)
        _document->addRootBranchWithTitle("untitled");
    // A reference can point to a branch further down in the text, so names are resolved to branch
    // ids only now. If the source or the target is unknown, no connection is made.
    for (const auto& [uid, name] : _references) {
        XMLElement* from = _document->branchForId(uid);
        auto target = _branchBookmarks.find(name);
        XMLElement* to = target == _branchBookmarks.end() ? nullptr : _document->branchForId(target->second);
        if (from && to)
            qx_branch(from).addConnection(qx_branch(to).title(), target->second);
    }
    _document->commitAllDocuments();
}

// Marks can stand between paragraphs, between runs and inside a run, so the parsers of all three
// levels ask here first. parseComments() sees the element only if parseBookmarks() did not take
// it.
bool qx_wordxml_import::handledMarks(XMLElement* element) {
    return parseBookmarks(element) || parseComments(element);
}

void qx_wordxml_import::parseBodyElement(XMLElement* element) {
    if (handledMarks(element))
        return;
    if (office::named(element, "w:p")) {
        for (XMLElement* child : office::children(element))
            parseParagraphElement(child);
        // The first paragraph read after a branch becomes current is its title. Its end closes the
        // title even if it held no text, so later text goes to the note unless a bookmark claims
        // it.
        if (!_titleDone)
            applyBranchTitle(true);
        // The break takes the same route as run text, so it lands where the open bookmarks send
        // text. Waiting for a note with content keeps breaks out of its start, and \pard resets
        // the paragraph format for what follows.
        if (!_note->isEmpty()) {
            _runText += "\n";
            applyParagraphRun();
            _note->push("\\pard ");
        }
    } else if (office::named(element, "w:cr")) {
        _runText += "\n";
    } else if (office::named(element, "w:altChunk")) {
        if (!parseAltChunk(element))
            _converter->addWarning("w: ignored altChunk");
    } else if (office::named(element, "w:tbl")) {
        for (XMLElement* child : office::children(element))
            parseTableElement(child);
    } else if (!office::named(element, "w:sectPr")) {
        _converter->addWarning("w: ignored element %s in body", office::str(element->name()).c_str());
    }
}

void qx_wordxml_import::parseParagraphElement(XMLElement* element) {
    // Marks are read even while _skipDepth is above zero, so a bookmark or comment that starts or
    // ends in a skipped stretch is still tracked. The rest of that stretch is dropped.
    if (handledMarks(element) || _skipDepth > 0)
        return;
    // Word writes w:pPr before the runs, so the branch has already been switched when the text of
    // a heading arrives.
    if (office::named(element, "w:pPr")) {
        if (XMLElement* style = office::child(element, "w:pStyle"))
            applyParagraphStyle(office::attribute(style, "w:val"));
    } else if (office::named(element, "w:r")) {
        // The children of a run fill the shared run fields, and applyParagraphRun() then places
        // the result. A run with several drawings therefore keeps the last one.
        newRun();
        for (XMLElement* child : office::children(element))
            parseRunElement(child);
        applyParagraphRun();
    } else if (office::named(element, "w:hyperlink")) {
        if (_contentsDepth == 0 && !parseHyperlink(element))
            _converter->addWarning("w: invalid hyperlink");
    } else if (office::named(element, "w:ins") || office::named(element, "w:moveTo")) {
        // Tracked insertions are read as accepted; the warning tells that the document held changes.
        _converter->addWarning("w: tracked change %s accepted", office::str(element->name()).c_str());
        // Nested runs come back through this method and are treated like runs outside the change.
        // Deleted text in w:del has no case of its own and ends in the warning below, so it stays
        // out of the branch.
        for (XMLElement* child : office::children(element))
            parseParagraphElement(child);
    } else if (!office::named(element, "w:proofErr")) {
        _converter->addWarning("w: ignored element %s in paragraph", office::str(element->name()).c_str());
    }
}

void qx_wordxml_import::parseRunElement(XMLElement* element) {
    if (handledMarks(element))
        return;
    if (office::named(element, "w:t"))
        _runText += office::textOf(element);
    else if (office::named(element, "w:sym"))
        _runText += office::symbolText(element);
    else if (office::named(element, "w:cr"))
        _runText += "\n";
    else if (office::named(element, "w:rPr"))
        for (XMLElement* child : office::children(element))
            parseRunProperty(child);
    else if (office::named(element, "w:drawing"))
        _runPicture = parseDrawing(element);
    else if (office::named(element, "w:fldChar"))
        fieldChar(element);
    else if (office::named(element, "w:instrText"))
        fieldInstr(element);
    else if (!office::named(element, "w:fldSimple") && !office::named(element, "w:lastRenderedPageBreak") &&
             !office::named(element, "w:br"))
        _converter->addWarning("w: ignored element %s in run", office::str(element->name()).c_str());
}

void qx_wordxml_import::parseRunProperty(XMLElement* element) {
    std::string value = office::attribute(element, "w:val");
    // A bare w:b or w:i means "on". The -1 for a missing w:val keeps it apart from an explicit
    // "0", which switches the format off.
    int number = office::hasAttribute(element, "w:val") ? std::atoi(value.c_str()) : -1;
    char buffer[32];
    if (office::named(element, "w:b")) {
        _runFormat += number != 0 ? "\\b " : "\\b0 ";
    } else if (office::named(element, "w:i")) {
        _runFormat += number != 0 ? "\\i " : "\\i0 ";
    } else if (office::named(element, "w:u")) {
        _runFormat += value == "none" ? "\\ulnone " : "\\ul ";
    } else if (office::named(element, "w:rFonts")) {
        std::string font = office::attribute(element, "w:ascii");
        if (font.empty())
            font = office::attribute(element, "w:hAnsi");
        if (font.empty())
            font = office::attribute(element, "w:cs");
        if (!font.empty()) {
            std::snprintf(buffer, sizeof buffer, "\\f%d ", _note->fontNumber(font));
            _runFormat += buffer;
        }
    } else if (office::named(element, "w:sz")) {
        // Both w:sz and the RTF word \fs count half points, so 24 passes through unchanged and
        // means 12 points.
        std::snprintf(buffer, sizeof buffer, "\\fs%d ", number);
        _runFormat += buffer;
    } else if (office::named(element, "w:color") && office::hasAttribute(element, "w:val")) {
        if (value == "auto") {
            _note->colorNumber(0, 0, 0);
            _runFormat += "\\cf0 ";
        } else {
            // The value is read as hexadecimal RGB: FF8000 gives red 255, green 128 and blue 0.
            long rgb = std::strtol(value.c_str(), nullptr, 16);
            std::snprintf(buffer, sizeof buffer, "\\cf%d ",
                          _note->colorNumber((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
            _runFormat += buffer;
        }
    }
}

void qx_wordxml_import::applyParagraphStyle(const std::string& style) {
    if (style == _titleStyle) {
        // Each paragraph in the title style starts a new root, so one Word document can give
        // several trees.
        _currentRoot = untitled(_document->addRootBranchWithTitle("-"));
        setCurrentBranch(_currentRoot);
        return;
    }
    if (_headingPrefix.empty() || style.size() <= _headingPrefix.size() || style.rfind(_headingPrefix, 0) != 0)
        return;
    // Only a heading with a positive number starts a branch; anything else is an ordinary paragraph.
    std::string rest = style.substr(_headingPrefix.size());
    char* end = nullptr;
    long n = std::strtol(rest.c_str(), &end, 10);
    // With the prefix "Heading", the style "Heading2" gives 2. In "HeadingLine" no digit follows
    // the prefix, so `end` stays at the start and the paragraph starts no branch.
    if (n < 1 || end == rest.c_str())
        return;
    // The new branch goes under the nearest branch made from a smaller heading number, so headings of one
    // number stay siblings even where the numbers above them are missing.
    auto number = [this](XMLElement* branch) {
        // Branches missing from the map, such as roots, count by their level. Level alone would
        // not do for headings: a heading 3 directly under a heading 1 has level 2, so the next
        // heading 3 would be nested inside it.
        auto known = _headingNumbers.find(branch);
        return known != _headingNumbers.end() ? known->second : static_cast<long>(qx_branch(branch).level());
    };
    // For the headings 1, 3, 3, 2 the first goes under the root and the first 3 under the 1. The
    // second 3 climbs from its equal to the 1, and so does the 2, which makes the last three
    // siblings.
    XMLElement* parent = branch();
    while (number(parent) >= n) {
        XMLElement* up = qx_branch(parent).parentBranch();
        if (!up)
            break;
        parent = up;
    }
    XMLElement* made = untitled(qx_branch(parent).addBranchWithTitle("-"));
    _headingNumbers[made] = n;
    setCurrentBranch(made);
}

void qx_wordxml_import::applyParagraphRun() {
    QXOfficeBookmark mark;
    // An open bookmark decides the role of the picture. Without one, the first picture becomes the
    // branch's own and later ones float with a connection to it, because setting the branch
    // picture again would replace the first.
    if (_runPicture && _runPicture->regularFileContents() && _runPicture->regularFileContents()->length()) {
        XMLElement* current = _currentBranch;
        if (bookmark(mark, "_ZV3BP")) {
            qx_branch(branch()).setPictureTitlePackage(_runPicture, nullptr, _document);
        } else if (bookmark(mark, "_ZV3FP")) {
            XMLElement* picture = _document->addFloatingPictureWithTitleFile(nullptr, _runPicture);
            if (picture && current)
                qx_reference(picture).connectToBranch(current);
        } else if (bookmark(mark, "_ZV3AT")) {
            CLString* title = mark.nextString();
            qx_branch(branch()).addAttachmentFile(
                title && title->length() ? title : CLString::stringWithUTF8String("attachment"), _runPicture,
                _document);
        } else if (!qx_branch(branch()).picture()) {
            qx_branch(branch()).setPictureTitlePackage(_runPicture, nullptr, _document);
        } else {
            XMLElement* picture = _document->addFloatingPictureWithTitleFile(nullptr, _runPicture);
            if (picture)
                qx_reference(picture).connectToBranch(_currentBranch);
        }
    }
    // parseBodyElement() can call this method again at the end of the paragraph, and a picture
    // still set would then be placed twice.
    _runPicture = nullptr;
    if (_contentsDepth != 0 || _runText.empty())
        return;
    if (insideField("REF")) {
        // The visible text of a reference is the target's title, not note text.
        clearRunText();
        return;
    }
    if (insideField("HYPERLINK")) {
        // The visible text of a link is its title. Exported links stand in paragraphs of their own; in other
        // documents the text also stays in its sentence.
        _attachmentText += _runText;
        if (bookmark(mark, "_ZV3AT")) {
            clearRunText();
            return;
        }
    }
    // These bookmarks are tested before the title, so their text stays out of it even in a title
    // paragraph. BRANCH works the other way and keeps text in the title after the first paragraph
    // has ended.
    if (bookmark(mark, "_ZV3FC")) {
        _floatingCommentText += _runText;
        clearRunText();
    } else if (bookmark(mark, "_ZV3DS") || bookmark(mark, "_ZV3DE") || bookmark(mark, "_ZV3D2")) {
        clearRunText();
    } else if (bookmark(mark, "BRANCH") || !_titleDone) {
        applyBranchTitle(false);
    } else if (bookmark(mark, "_ZV3AT")) {
        _attachmentText += _runText;
        clearRunText();
    } else {
        applyTextNote();
    }
}

void qx_wordxml_import::applyBranchTitle(bool done) {
    if (!_runText.empty()) {
        // Title text arrives run by run and is appended: "Road" and then "map" give "Roadmap". The
        // run's format is dropped, as a title is plain text here.
        qx_branch current(branch());
        std::string title = office::str(current.obj()->firstElementForName("title") ? current.title() : nullptr);
        current.setTitle(title + _runText);
        clearRunText();
    }
    // This has to follow the call of branch() above, since making a branch resets _titleDone.
    if (done)
        _titleDone = true;
}

void qx_wordxml_import::applyTextNote() {
    if (_runText.empty())
        return;
    // The note always has a branch to go to.
    branch();
    // The braces form an RTF group, so the bold, font or colour of this run ends with it.
    _note->push("{");
    _note->push(_runFormat);
    _note->typeText(_runText);
    _note->push("}");
    clearRunText();
}

void qx_wordxml_import::setCurrentBranch(XMLElement* next) {
    // The writer is not tied to a branch: what it holds belongs to the branch being left and must
    // be packed before _currentBranch changes.
    if (_currentBranch) {
        qx_branch current(_currentBranch);
        bool hasTitle = _currentBranch->firstElementForName("title") && current.title() && current.title()->length();
        if (!hasTitle) {
            std::string title;
            // Below a root the default is "Idea". A root takes the configured title, else the
            // package name without its extension, so "Plan.docx" gives "Plan", and "Subject" if
            // both are empty.
            if (current.level() != 0) {
                title = "Idea";
            } else if (!_defaultTitle.empty()) {
                title = _defaultTitle;
            } else if (CLFileWrapper* package = _packager->fileWrapper(); package && package->preferredFilename()) {
                title = office::str(package->preferredFilename()->lastPathComponent()->stringByDeletingPathExtension());
            }
            current.setTitle(title.empty() ? "Subject" : title);
        }
        if (!_note->isEmpty()) {
            CLFileWrapper* file = CLFileWrapper::alloc()->initRegularFileWithContents(_note->rtfData())->autorelease();
            file->setPreferredFilename("textnote.rtf");
            if (XMLElement* note = _document->addTextNoteTitleFileWrapper("textnote", file, false))
                current.addTextNote(note);
            _note->clearAll();
        }
    }
    _titleDone = false;
    _currentBranch = next;
}

XMLElement* qx_wordxml_import::branch() {
    // Text or a picture can come before any title or heading. The first call then makes a root, so
    // a document without styles still gets a tree; if a root exists but no branch is current, a
    // child of it is made.
    if (!_currentBranch) {
        XMLElement* made;
        if (_currentRoot) {
            made = untitled(qx_branch(_currentRoot).addBranchWithTitle("-"));
        } else {
            _currentRoot = untitled(_document->addRootBranchWithTitle("-"));
            made = _currentRoot;
        }
        setCurrentBranch(made);
    }
    return _currentBranch;
}

void qx_wordxml_import::newRun() {
    // applyParagraphRun() returns without clearing the text of a contents entry, so each run
    // starts by dropping what is left.
    _runPicture = nullptr;
    clearRunText();
}

void qx_wordxml_import::clearRunText() {
    // Format and text go together, or the format of a dropped run would carry over into the next
    // one.
    _runFormat.clear();
    _runText.clear();
}
