/*
 * Turns the parts of a Word document that are not plain running text into map content: bookmarks,
 * comments, fields, pictures, hyperlinks, tables and embedded HTML or RTF chunks. Document
 * elements are handed in one at a time, and most results land on the branch that branch() gives at
 * that moment, so reading order decides who owns them. State lives between calls: opened
 * bookmarks, fields and comments stay recorded until their end marks arrive. Picture and field
 * handling look into the open bookmarks to learn what a piece of content stands for, so bookmark
 * marks have to be processed in document order with the content they enclose.
 */
#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXCalendar.h"
#include "converter/QXConverter.h"
#include "converter/QXOfficeBookmark.h"
#include "converter/office/OfficeXMLSupport.h"
#include "converter/office/QXWordXMLPackager.h"
#include "converter/office/WordBookmarks.h"
#include "converter/office/qx_wordxml_import.h"
#include "converter/qx_branch.h"
#include "converter/qx_reference.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLDateComponents.h"
#include "core/CLException.h"
#include "core/CLFileManager.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLRTFUtility.h"
#include "core/CLString.h"
#include "core/RTFWriter.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The keyword of a field instruction and what follows it; no blank after the keyword gives none.
bool splitInstruction(const std::string& instruction, std::string& keyword, std::string& rest) {
    // Leading blanks are dropped, while further blanks in the rest are kept: " REF abc \h" gives
    // "REF" and "abc \h". The bare placeholder "begin" that fieldChar pushes has no blank, so it
    // yields no keyword.
    size_t start = instruction.find_first_not_of(' ');
    if (start == std::string::npos)
        return false;
    size_t blank = instruction.find(' ', start);
    if (blank == std::string::npos)
        return false;
    keyword = instruction.substr(start, blank - start);
    rest = instruction.substr(blank + 1);
    return true;
}

} // namespace

// Bookmarks.

bool qx_wordxml_import::parseBookmarks(XMLElement* element) {
    // True tells the caller that the element was a bookmark mark and is used up.
    if (office::named(element, "w:bookmarkStart")) {
        bookmarkStart(office::attribute(element, "w:name"), office::attribute(element, "w:id"));
        return true;
    }
    if (office::named(element, "w:bookmarkEnd")) {
        bookmarkEnd(office::attribute(element, "w:id"));
        return true;
    }
    return false;
}

// Undoes the shortening that Word's limit on bookmark names forces at export: a long key is looked
// up among the custom document properties, whose text is the whole name. Without that part or a
// matching property the name comes back unchanged.
std::string qx_wordxml_import::fullBookmarkName(const std::string& name) {
    if (!_custom || !wordbookmarks::isLongKey(name))
        return name;
    for (XMLElement* property : office::children(_custom->rootElement()))
        if (office::attribute(property, "name") == name)
            return office::textOf(property);
    return name;
}

// The end mark carries an id but no name, so the name is kept here under its id. _openIds holds
// the same ids in opening order, which bookmark() needs to find the innermost one; the two must
// change together. Skipped regions, the time scale and dates act at the start, the other kinds in
// bookmarkEnd.
void qx_wordxml_import::bookmarkStart(const std::string& shortName, const std::string& id) {
    std::string name = fullBookmarkName(shortName);
    _openNames[id] = name;
    _openIds.push_back(id);
    QXOfficeBookmark mark(name.c_str());
    if (mark.skipPrefix("_ZV3XX")) {
        // A depth rather than a flag, so that the end of a nested skipped region does not end the
        // outer one.
        ++_skipDepth;
    } else if (mark.skipPrefix("_ZV3TS")) {
        std::string scale = office::str(mark.nextString());
        std::string calendar = scale;
        // One scale name differs from its calendar: "projectmanagement" selects the "standard"
        // calendar and the "taskmanagement" scale. Any other name serves as both. A name without a
        // calendar changes nothing in the document.
        if (scale == "projectmanagement") {
            scale = "taskmanagement";
            calendar = "standard";
        }
        if (!scale.empty()) {
            if (QXCalendar* made = QXCalendar::calendarWithIdentifier(calendar)) {
                // The calendar first: setting it names its own time scale.
                _document->setCalendar(made);
                _document->setTimescale(scale);
            }
        }
    } else {
        // The index picks the setter below: 0 is the start date, 1 the end date, 2 the second end
        // date. The order of this array and of the tests must stay the same.
        const char* const prefixes[] = {"_ZV3DS", "_ZV3DE", "_ZV3D2"};
        for (int which = 0; which < 3; ++which) {
            if (!mark.skipPrefix(prefixes[which]))
                continue;
            CLString* date = dateFromString(office::str(mark.nextString()));
            qx_branch current(branch());
            if (date) {
                if (which == 0)
                    current.setStartDate(date);
                else if (which == 1)
                    current.setEndDate(date);
                else
                    current.setEndDate2(date);
            }
            // Runs for an unreadable date too, which merely leaves the date unset after a warning.
            applyBranchTitle(true);
            break;
        }
    }
}

// An id that is not open is ignored, so a stray or repeated end mark has no effect.
void qx_wordxml_import::bookmarkEnd(const std::string& id) {
    auto found = _openNames.find(id);
    if (found == _openNames.end())
        return;
    std::string name = found->second;
    // The entry leaves both containers before the name is acted on, so bookmark() no longer finds
    // it from here on.
    _openNames.erase(found);
    _openIds.erase(std::remove(_openIds.begin(), _openIds.end(), id), _openIds.end());
    QXOfficeBookmark mark(name.c_str());
    if (mark.skipPrefix("_ZV3XX")) {
        if (_skipDepth > 0)
            --_skipDepth;
    } else if (mark.skipPrefix("_ZV3FC")) {
        // The text gathered by the time the mark ends becomes one floating comment, tied to the
        // current branch if there is one. Clearing it keeps it out of the next floating comment.
        if (!_floatingCommentText.empty()) {
            XMLElement* comment = _document->addFloatingComment(_floatingCommentText);
            if (comment && _currentBranch)
                qx_reference(comment).connectToBranch(_currentBranch);
        }
        _floatingCommentText.clear();
    } else if (mark.hasPrefix("BRANCH")) {
        // The prefix is tested but not skipped, because the whole name is the key under which the
        // branch's uid is kept. The REF case in processField stores bookmark names as well.
        _branchBookmarks[name] = office::str(qx_branch(branch()).uid());
    } else if (mark.skipPrefix("_ZV3TC")) {
        // Text that does not start with a number counts as 0; "50" gives 50.
        qx_branch(branch()).setPercentcomplete(std::atoi(office::str(mark.nextString()).c_str()));
    } else if (mark.skipPrefix("_ZV3TD")) {
        // A duration is kept on the branch's task, made when the branch has none.
        if (XMLElement* task = qx_branch(branch()).task(nullptr, true))
            cvt::setAttribute(task, mark.nextString(), "duration");
    } else if (mark.skipPrefix("_ZV3TR")) {
        CLString* resource = mark.nextString();
        if (resource && resource->length())
            qx_branch(branch()).addTaskResource(resource);
    } else if (mark.skipPrefix("_ZV3TP")) {
        qx_branch(branch()).setPriority(std::atoi(office::str(mark.nextString()).c_str()));
    }
}

// Searches the open bookmarks from the latest to the earliest, so the innermost one with the
// prefix wins. On success the mark stands just behind the prefix, ready for nextString; otherwise
// it is left as it was. It has to be called before the bookmark's end mark is read.
bool qx_wordxml_import::bookmark(QXOfficeBookmark& mark, const char* prefix) {
    for (auto id = _openIds.rbegin(); id != _openIds.rend(); ++id) {
        // The lookup cannot add an entry, since each id in _openIds has its name in _openNames.
        const std::string& name = _openNames[*id];
        if (name.rfind(prefix, 0) != 0)
            continue;
        mark.init(name.c_str());
        mark.skipPrefix(prefix);
        return true;
    }
    return false;
}

// The document's calendar is just the starting value: the parser receives its address and can put
// another in its place, so the conversion uses whichever calendar comes back. Empty text, a failed
// parse and a failed conversion all end in the same warning and null.
CLString* qx_wordxml_import::dateFromString(const std::string& text) {
    if (!text.empty()) {
        CLCalendar* calendar = _document->calendar();
        CLDateComponents* components = QXCalendar::parseBookmarkRep(text, &calendar);
        auto* qx = dynamic_cast<QXCalendar*>(calendar);
        if (components && qx)
            if (CLString* native = qx->qxdRepFromDateComponents(components))
                return native;
    }
    _converter->addWarning("w: invalid date bookmark");
    return nullptr;
}

// Comments.

bool qx_wordxml_import::parseComments(XMLElement* element) {
    // The comment is attached where its range starts, so it belongs to the branch that is current
    // there, even if the range runs on into later content.
    if (office::named(element, "w:commentRangeStart")) {
        if (office::hasAttribute(element, "w:id"))
            addComment(office::attribute(element, "w:id"));
        else
            _converter->addWarning("w: invalid comment");
        return true;
    }
    if (office::named(element, "w:commentRangeEnd")) {
        std::string id = office::attribute(element, "w:id");
        _openComments.erase(std::remove(_openComments.begin(), _openComments.end(), id), _openComments.end());
        return true;
    }
    // The reference mark is used up without any action, since the text was already taken at the
    // start of the range.
    return office::named(element, "w:commentReference");
}

void qx_wordxml_import::addComment(const std::string& id) {
    // Recorded before the text is looked up, so a comment that is empty or missing also counts as
    // open until its range ends.
    _openComments.push_back(id);
    bool found = false;
    std::string text = commentStringForId(id, &found);
    if (text.empty())
        return;
    qx_branch current(branch());
    std::string old = office::str(current.comment());
    // Several comments on one branch are kept in reading order, one per line: "a" followed by "b"
    // gives "a\nb".
    current.setComment(old.empty() ? text : old + "\n" + text);
}

std::string qx_wordxml_import::commentStringForId(const std::string& id, bool* found) {
    // Found by comparing ids in code: the id never becomes part of an XPath text.
    XMLElement* comment = nullptr;
    // The loop runs to the end, so of several comments with the same id the last one counts.
    for (XMLElement* candidate : office::children(_comments ? _comments->rootElement() : nullptr))
        if (office::named(candidate, "w:comment") && office::attribute(candidate, "w:id") == id)
            comment = candidate;
    *found = comment != nullptr;
    if (!comment) {
        _converter->addWarning("w: invalid comment value");
        return "";
    }
    std::string text;
    for (XMLElement* paragraph : office::children(comment)) {
        if (!office::named(paragraph, "w:p"))
            continue;
        for (XMLElement* run : office::children(paragraph)) {
            if (!office::named(run, "w:r"))
                continue;
            // Word puts the comment's own reference mark in a run of this style; it is no part of
            // what was written.
            XMLElement* style = office::path(run, {"w:rPr", "w:rStyle"});
            if (style && office::attribute(style, "w:val") == "CommentReference")
                continue;
            for (XMLElement* piece : office::children(run)) {
                if (office::named(piece, "w:t"))
                    text += office::textOf(piece);
                else if (office::named(piece, "w:sym"))
                    text += office::symbolText(piece);
                else if (office::named(piece, "w:cr"))
                    text += "\n";
            }
        }
    }
    return text;
}

// Fields.

void qx_wordxml_import::fieldChar(XMLElement* element) {
    // Fields can nest, so they form a stack with the innermost at the back. The "separate" mark is
    // passed over, which keeps the instruction on the stack while the field's visible result is
    // read; insideField relies on that.
    std::string type = office::attribute(element, "w:fldCharType");
    if (type == "begin") {
        _fields.push_back("begin");
    } else if (type == "end" && !_fields.empty()) {
        // The instruction is passed by reference into the stack, so the pop has to come last.
        processField(_fields.back(), true);
        _fields.pop_back();
    }
}

void qx_wordxml_import::fieldInstr(XMLElement* element) {
    if (_fields.empty())
        return;
    // An instruction split over several pieces is joined.
    std::string& top = _fields.back();
    // The contents depth must rise once per field, at the piece that completes the keyword. With
    // "TO" and then "C \o", the first piece gives no keyword and the second raises the depth; a
    // third piece finds TOC already in the earlier text and does not. processField splits the same
    // way before lowering it, which keeps the two in balance.
    std::string before = top;
    top = (top == "begin" ? "" : top) + office::textOf(element);
    std::string keyword, rest, oldKeyword;
    if (splitInstruction(top, keyword, rest) && keyword == "TOC" &&
        !(splitInstruction(before, oldKeyword, rest) && oldKeyword == "TOC"))
        ++_contentsDepth;
}

// Looks at every open field, not just the innermost, so content nested deeper still counts as
// inside.
bool qx_wordxml_import::insideField(const char* name) const {
    for (const std::string& field : _fields) {
        std::string keyword, rest;
        if (splitInstruction(field, keyword, rest) && keyword == name)
            return true;
    }
    return false;
}

// Mail addresses come first, then anything with a scheme and "://" except file targets, which go
// by their extension like plain paths. The result can be empty, and parseHyperlink allows for
// that.
std::string qx_wordxml_import::linkType(const std::string& target) const {
    std::string lower = office::lowercase(target);
    if (lower.rfind("mailto:", 0) == 0)
        return "mail";
    if (lower.find("://") != std::string::npos && lower.rfind("file:", 0) != 0)
        return "web";
    return office::str(_packager->referenceTypeForFileExtension(office::lowercase(office::extension(target))));
}

void qx_wordxml_import::processField(const std::string& instruction, bool atEnd) {
    std::string keyword, rest;
    if (!atEnd || !splitInstruction(instruction, keyword, rest))
        return;
    if (keyword == "TOC") {
        if (_contentsDepth > 0)
            --_contentsDepth;
    } else if (keyword == "HYPERLINK") {
        // Trailing blanks go first, as Word commonly leaves one before the field's end.
        std::string target = office::percentDecoded(rest);
        while (!target.empty() && target.back() == ' ')
            target.pop_back();
        // A quoted target may be followed by switches; "\l" names a place inside it.
        if (size_t close = target.find('"', 1); target.size() > 2 && target.front() == '"' && close != std::string::npos) {
            // For "a.docx" \l "part2" the closing quote is at 7, so the target becomes a.docx and
            // the switches keep the remainder. There the \l is found at 1, the place name starts
            // at 1 + 4 = 5, and the result is a.docx#part2.
            std::string switches = target.substr(close + 1);
            target = target.substr(1, close - 1);
            if (size_t place = switches.find("\\l \""); place != std::string::npos) {
                size_t start = place + 4, end = switches.find('"', start);
                if (end != std::string::npos && end > start)
                    target += "#" + switches.substr(start, end - start);
            }
        }
        // An attachment bookmark still open around the field states the type; the target's form
        // decides only when there is none or it is empty.
        QXOfficeBookmark mark;
        std::string type;
        if (bookmark(mark, "_ZV3AT"))
            type = office::str(mark.nextString());
        if (type.empty())
            type = linkType(target);
        // The run's own text is preferred to the attachment text. Both are then cleared, so the
        // words used as title do not turn up again in later content.
        std::string title = !_runText.empty() ? _runText : !_attachmentText.empty() ? _attachmentText : "hyperlink";
        _attachmentText.clear();
        clearRunText();
        qx_branch(branch()).addAttachment(title, target, type);
    } else if (keyword == "REF") {
        // The name ends at the first blank, which drops switches such as \h. Each branch keeps one
        // reference, and a later one replaces it.
        std::string name = rest.substr(0, rest.find(' '));
        _references[office::str(qx_branch(branch()).uid())] = name;
    }
}

// Drawings and hyperlinks.

CLFileWrapper* qx_wordxml_import::parseDrawing(XMLElement* element) {
    // Covers inline pictures alone; any other drawing gives a warning. Null means that there is no
    // picture to place, either because of a warning or because the drawing stood for an icon.
    XMLElement* pic = office::path(element, {"wp:inline", "a:graphic", "a:graphicData", "pic:pic"});
    XMLElement* properties = office::path(pic, {"pic:nvPicPr", "pic:cNvPr"});
    if (!properties) {
        _converter->addWarning("w: drawing is not supported");
        return nullptr;
    }
    QXOfficeBookmark mark;
    // Inside this bookmark the picture merely depicts a branch icon, so the icon's name is taken
    // and the image data is not looked up.
    if (bookmark(mark, "_ZV3BI")) {
        CLString* icon = mark.nextString();
        if (icon && icon->length())
            qx_branch(branch()).addIcon(icon);
        return nullptr;
    }
    XMLElement* blip = office::path(pic, {"pic:blipFill", "a:blip"});
    // An embedded picture takes precedence over a linked one.
    std::string rid = office::attribute(blip, "r:embed");
    if (rid.empty())
        rid = office::attribute(blip, "r:link");
    XMLElement* relationship = rid.empty() ? nullptr : _packager->relationshipForDocumentWithId(_main, rid);
    if (!relationship) {
        _converter->addWarning("w: failed to load image");
        return nullptr;
    }
    std::string target = office::str(QXOfficeXMLPackager::targetOfRelationship(relationship));
    std::string mode = office::lowercase(office::str(QXOfficeXMLPackager::targetModeOfRelationship(relationship)));
    // Linked pictures and targets outside the package are never read from the disk.
    if (mode == "external" || office::leavesPackage(target)) {
        _converter->addWarning("w: linked image not imported");
        return nullptr;
    }
    // Relationship targets are relative to the folder of the main document part.
    CLFileWrapper* entry = _packager->fileWrapper()->lookupFileWrapperAtPath(office::resolvePartPath("/word", target));
    CLData* contents = entry ? entry->regularFileContents() : nullptr;
    if (!contents) {
        _converter->addWarning("w: failed to find image in word resources");
        return nullptr;
    }
    // A wrapper of its own is made because names and metadata are set on it, here and again in
    // writeResource; the package's entry keeps its own.
    CLFileWrapper* file = CLFileWrapper::alloc()->initRegularFileWithContents(contents)->autorelease();
    std::string name = office::lastComponent(target);
    file->setFilename(name);
    file->setPreferredFilename(name);
    // writeResource and parseHyperlink read the name and title back from this metadata.
    for (const char* key : {"name", "descr", "title"})
        if (office::hasAttribute(properties, key))
            file->metadata()->setObjectForKey(
                CLString::stringWithUTF8String(office::attribute(properties, key).c_str()),
                CLString::stringWithUTF8String(key));
    return file;
}

bool qx_wordxml_import::parseHyperlink(XMLElement* element) {
    if (!office::child(element, "w:r"))
        return false;
    // Every run of the link is read, and its text stays where the link stands in the title or the note.
    for (XMLElement* run : office::children(element)) {
        if (!office::named(run, "w:r"))
            continue;
        // Each run goes through the full cycle of reset, reading and applying. A picture has to be
        // dealt with before the run is applied, while it can still be taken out of it.
        newRun();
        for (XMLElement* child : office::children(run))
            parseRunElement(child);
        if (_runPicture) {
            // A linked picture becomes an attachment where it can be saved; otherwise it stays a picture of the
            // map, and the link's other runs (the linked words beside it) are read all the same.
            if (CLString* path = writeResource(_runPicture)) {
                // The title is present by now even if the document gave none, because
                // writeResource fills it in from the name.
                qx_branch(branch()).addAttachment(_runPicture->metadataString("title"), path, "picture");
                _runPicture = nullptr;
            } else {
                _converter->addWarning("w: failed to save image with hyperlink");
            }
        }
        applyParagraphRun();
    }
    // A hyperlink whose address is a relationship keeps it as an attachment titled with its text.
    std::string rid = office::attribute(element, "r:id");
    // Without a known relationship the link adds no attachment here, and its runs have already
    // been read as text.
    XMLElement* relationship = rid.empty() ? nullptr : _packager->relationshipForDocumentWithId(_main, rid);
    std::string target = office::str(relationship ? QXOfficeXMLPackager::targetOfRelationship(relationship) : nullptr);
    if (!target.empty()) {
        std::string title;
        for (XMLElement* piece : office::children(element))
            if (office::named(piece, "w:r"))
                for (XMLElement* t : office::children(piece))
                    if (office::named(t, "w:t"))
                        title += office::textOf(t);
        std::string type = linkType(target);
        qx_branch(branch()).addAttachment(title.empty() ? "hyperlink" : title, target, type.empty() ? "web" : type);
    }
    return true;
}

// Saves the file in the resources folder and returns its path, or null if that fails. The file's
// names and missing metadata are changed on the way, even when the write then fails.
CLString* qx_wordxml_import::writeResource(CLFileWrapper* file) {
    CL_PARAMETER_ASSERT(file, "file");
    if (_outputResources.empty()) {
        _converter->addWarning("w: resource file is not specified");
        return nullptr;
    }
    std::string name = office::str(file->filename());
    if (name.empty()) {
        name = office::str(file->metadataString("name"));
        if (name.empty())
            name = "unnamed";
    }
    // A name from the document never leaves the output folder.
    name = office::safeFileName(name, "unnamed");
    file->setPreferredFilename(name);
    file->setFilename(name);
    // The name is filled in before the title because the title copies it: "photo.png" without
    // metadata gets "photo" for both. Values already present stay.
    CLString* stem = CLString::stringWithUTF8String(name.c_str())->stringByDeletingPathExtension();
    if (!file->metadataString("name"))
        file->metadata()->setObjectForKey(stem, CLString::stringWithUTF8String("name"));
    if (!file->metadataString("title"))
        file->metadata()->setObjectForKey(file->metadataString("name"), CLString::stringWithUTF8String("title"));
    bool isFolder = false;
    CLFileManager* manager = CLFileManager::defaultManager();
    if (!manager->fileExistsAtPathIsDirectory(_outputResources, &isFolder)) {
        manager->createDirectoryAtPathAttributes(_outputResources, nullptr);
    } else if (!isFolder) {
        _converter->addWarning("Path '%s' is not a folder", _outputResources.c_str());
        return nullptr;
    }
    std::string path = _outputResources + "/" + name;
    if (!file->writeToFileAtomicallyUpdateFilenames(path, true, true))
        return nullptr;
    return CLString::stringWithUTF8String(path.c_str());
}

// Tables.

void qx_wordxml_import::parseTableElement(XMLElement* element) {
    // Marks are offered to handledMarks before the skip test, so those standing between rows get
    // their turn even while content is being skipped.
    if (handledMarks(element) || _skipDepth > 0 || !office::named(element, "w:tr"))
        return;
    branch();
    // The row is written as RTF, which wants the right edge of the cells stated before their
    // content. Edges are in twips, 1440 to the inch, so a count of 3 gives 1440, 2880 and 4320;
    // the widths in the Word table are not used.
    _note->push("\\trowd \\trgaph108 ");
    size_t cells = element->childCount();
    // Large enough for any index: 6 characters for the control word, at most 20 digits, a blank
    // and the terminator make 28.
    char buffer[32];
    for (size_t i = 1; i <= cells; ++i) {
        std::snprintf(buffer, sizeof buffer, "\\cellx%zu ", i * 1440);
        _note->push(buffer);
    }
    for (XMLElement* child : office::children(element))
        parseTableRowElement(child);
    XMLNode* next = element->nextSibling();
    _note->push(office::named(next, "w:tr") ? "\\row " : "\\lastrow \\row ");
}

void qx_wordxml_import::parseTableRowElement(XMLElement* element) {
    if (handledMarks(element) || !office::named(element, "w:tc"))
        return;
    // Stays true until a paragraph has been read, so cell properties or marks at the front do not
    // cause a paragraph break.
    bool first = true;
    for (XMLElement* child : office::children(element))
        if (parseTableCellElement(child, first))
            first = false;
    // Written for an empty cell too; otherwise the content of later cells would move one column to
    // the left.
    _note->push("\\cell ");
}

// True means that at least one paragraph was read, which tells the caller that the next one needs
// a break before it.
bool qx_wordxml_import::parseTableCellElement(XMLElement* element, bool first) {
    if (office::named(element, "w:tbl")) {
        // A table inside a cell: its paragraphs join the cell's, one after another.
        bool read = false;
        // The parsing call stands to the left of the || so that it runs for each child; with the
        // order reversed, everything after the first paragraph would be skipped. A nested
        // paragraph counts as first only if neither the outer cell nor this table has produced
        // one.
        for (XMLElement* row : office::children(element))
            if (office::named(row, "w:tr"))
                for (XMLElement* cell : office::children(row))
                    if (office::named(cell, "w:tc"))
                        for (XMLElement* child : office::children(cell))
                            read = parseTableCellElement(child, first && !read) || read;
        return read;
    }
    if (handledMarks(element) || !office::named(element, "w:p"))
        return false;
    // The paragraphs of one cell stay apart.
    if (!first)
        _note->push("\\par ");
    // \pard resets the paragraph's formatting, including its place in the table, so \intbl has to
    // follow it.
    _note->push("\\pard \\intbl ");
    for (XMLElement* child : office::children(element))
        parseParagraphElement(child);
    // The first cell paragraph with text ends a title being typed, as a body paragraph does.
    if (!_titleDone) {
        qx_branch current(branch());
        if (current.obj()->firstElementForName("title") && current.title() && current.title()->length())
            applyBranchTitle(true);
    }
    return true;
}

// Alternative-format chunks.

bool qx_wordxml_import::parseAltChunk(XMLElement* element) {
    // False means that the chunk has no known relationship. After that point the result is true
    // even if reading fails, with a warning in place of the note.
    std::string rid = office::attribute(element, "r:id");
    XMLElement* relationship = rid.empty() ? nullptr : _packager->relationshipForDocumentWithId(_main, rid);
    if (!relationship)
        return false;
    std::string target = office::str(QXOfficeXMLPackager::targetOfRelationship(relationship));
    std::string mode = office::lowercase(office::str(QXOfficeXMLPackager::targetModeOfRelationship(relationship)));
    // The ending is compared in lower case, and any target without it is treated as RTF.
    std::string kind = office::lowercase(target).ends_with(".html") ? "HTML" : "RTF";
    // Only parts inside the package are read.
    CLFileWrapper* file = nullptr;
    // An external target leaves the file null and so ends in the same warning as a missing part.
    if (mode != "external" && !office::leavesPackage(target))
        file = _packager->fileWrapper()->lookupFileWrapperAtPath(office::resolvePartPath("/word", target));
    if (!file) {
        _converter->addWarning("w: could not find altChunk %s file", kind.c_str());
        return true;
    }
    CLData* contents = file->regularFileContents();
    if (!contents || contents->length() == 0) {
        _converter->addWarning("w: altChunk %s file is empty", kind.c_str());
        return true;
    }
    if (kind == "RTF") {
        // RTF from Word is first converted into a note's file wrapper, and a failed conversion
        // shares the warning for a note that could not be added. HTML below is wrapped unchanged
        // under a fixed file name.
        CLFileWrapper* note = CLRTFUtility::rtf_QXRTFFileWrapperFromWordRTF(contents);
        XMLElement* added = note ? _document->addTextNoteTitleFileWrapper("textnote", note, false) : nullptr;
        if (added)
            qx_branch(branch()).addTextNote(added);
        else
            _converter->addWarning("w: altChunk RTF file cannot be imported");
    } else {
        CLFileWrapper* note = CLFileWrapper::alloc()->initRegularFileWithContents(contents)->autorelease();
        note->setPreferredFilename("textnote.html");
        XMLElement* added = _document->addTextNoteTitleFileWrapper("textnote", note, true);
        if (added)
            qx_branch(branch()).addTextNote(added);
        else
            _converter->addWarning("w: altChunk HTML file cannot be imported");
    }
    return true;
}
