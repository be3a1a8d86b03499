/*
 * Writes what hangs on a branch into the Word body: text notes, floating comments and pictures,
 * attachments, and connections to other branches. The exportBranch methods take their references
 * through items() and pass paragraphs to insert() in source order; apart from notes and
 * connections, an item is followed by its citations through addCitation(). Notes become
 * WordprocessingML paragraphs by way of the w_paraFrom methods, or are embedded whole as altChunk
 * parts. The altchunks option and the ok flag handed back by the conversion decide between the
 * two.
 */
#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/office/OfficeXMLSupport.h"
#include "converter/office/QXWordXMLPackager.h"
#include "converter/office/WordprocessingML.h"
#include "converter/office/qx_wordxml_export.h"
#include "converter/qx_branch.h"
#include "converter/qx_reference.h"
#include "core/CLArray.h"
#include "core/CLAttributedString.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableString.h"
#include "core/CLRTFUtility.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "core/cl_exception.h"

namespace {

// The common filter of the exportBranch methods: a null array gives an empty list, and references
// excluded from the export are dropped here, so the callers need no check of their own.
std::vector<XMLElement*> items(CLArray* array) {
    std::vector<XMLElement*> result;
    for (size_t i = 0; array && i < array->count(); ++i) {
        auto* element = static_cast<XMLElement*>(array->objectAtIndex(i));
        if (qx_reference(element).includeInExport())
            result.push_back(element);
    }
    return result;
}

// Splits at every occurrence of the separator.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    // The result has at least one piece, and empty pieces are kept: "a\t\tb" split at the tab
    // gives "a", "" and "b". The RTF fallback depends on this for blank lines and consecutive
    // tabs.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t found = text.find(separator, start);
        pieces.push_back(text.substr(start, found == std::string::npos ? std::string::npos : found - start));
        if (found == std::string::npos)
            return pieces;
        start = found + separator.size();
    }
}

} // namespace

// ok turns true only after the body has been found, so an empty result with ok set means a
// document without paragraphs, while ok unset means that the data could not be used.
std::vector<XMLElement*> qx_wordxml_export::w_paraFromDOCX(CLData* data, bool* ok) {
    *ok = false;
    std::vector<XMLElement*> result;
    // An answer that is not a package counts as no answer.
    CLZipFileWrapper* package = nullptr;
    try {
        package = static_cast<CLZipFileWrapper*>(CLZipFileWrapper::alloc()->initWithData(data));
    } catch (const cl_exception&) {
        return result;
    }
    if (!package)
        return result;
    package->autorelease();
    CLFileWrapper* main = package->lookupFileWrapperAtPath("word/document.xml");
    CLData* contents = main ? main->regularFileContents() : nullptr;
    if (!contents)
        return result;
    XMLDocument* document = XMLDocument::alloc()->initWithDataOptionsError(contents, 0, nullptr);
    if (!document)
        return result;
    document->autorelease();
    XMLElement* body = office::child(document->rootElement(), "w:body");
    if (!body)
        return result;
    // Only paragraphs directly under the body are taken; other children, such as tables and
    // section properties, are left behind.
    for (XMLElement* paragraph : office::children(body)) {
        if (!office::named(paragraph, "w:p"))
            continue;
        // The body's list holds the only reference: keep the paragraph alive past its detaching.
        paragraph->retain()->autorelease();
        // Detached so that the paragraph can be inserted into the main part; a node has one parent
        // at a time.
        paragraph->detach();
        result.push_back(paragraph);
    }
    *ok = true;
    return result;
}

// Unlike the RTF variant this has no plain-text fallback. Failure is reported through ok, and
// exportBranchNotes() then embeds the HTML.
std::vector<XMLElement*> qx_wordxml_export::w_paraFromHTML(CLData* data, bool* ok) {
    CLData* answer = _converter->Html2WordML(data);
    if (!answer) {
        *ok = false;
        return {};
    }
    return w_paraFromDOCX(answer, ok);
}

// Tries the converter first and falls back to plain text if there is no answer or the answer is
// unusable. Either way ok ends up true, so a note in RTF reaches the altChunk path only when the
// option asks for it.
std::vector<XMLElement*> qx_wordxml_export::w_paraFromRTF(CLData* data, bool* ok) {
    if (CLData* answer = _converter->Rtf2WordML(data)) {
        std::vector<XMLElement*> paragraphs = w_paraFromDOCX(answer, ok);
        if (*ok)
            return paragraphs;
    }
    *ok = true;
    CLAttributedString* text = CLRTFUtility::textFromRTFData(data);
    std::string plain = text ? office::str(text->string()) : "";
    // The separators are tried in turn until one yields at least two lines. Text without a break
    // stays a single paragraph.
    std::vector<std::string> lines = split(plain, "\n\r");
    if (lines.size() < 2)
        lines = split(plain, "\n");
    if (lines.size() < 2)
        lines = split(plain, "\r");
    std::vector<XMLElement*> result;
    for (const std::string& line : lines) {
        XMLElement* run = elem("w:r");
        // Tabs become w:tab elements between the text pieces. "a\tb" gives text a, a tab and text
        // b in one run; an empty piece adds no text element but its tab is still written.
        std::vector<std::string> pieces = split(line, "\t");
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].empty())
                run->addChild(w_t(pieces[i]));
            if (i + 1 < pieces.size())
                run->addChild(elem("w:tab"));
        }
        result.push_back(elems("w:p", {run}));
    }
    return result;
}

void qx_wordxml_export::exportBranchNotes(XMLElement* element) {
    qx_branch branch(element);
    for (XMLElement* note : items(branch.textNotes())) {
        std::string target = office::str(qx_reference(note).target());
        // Only notes packed in the document are exported: the target must start with "local:" and
        // its file must exist.
        if (target.rfind("local:", 0) != 0 || !cvt::packedFile(_document->fileWrapper(), target.c_str()))
            continue;
        // The lambda's return statements end the work on this note alone; the loop goes on with
        // the next one.
        guarded("w: could not convert text note from branch '%s'", office::str(branch.title()), [&]() {
            const cvt::NoteContent content = cvt::textNoteContent(_document->fileWrapper(), target.c_str());
            const bool html = content.form == cvt::NoteContent::Form::HTML;
            CLData* data = content.data;
            if (!data) {
                _converter->addWarning("w: could not convert text note from branch '%s'",
                                       office::str(branch.title()).c_str());
                return;
            }
            // On success the note is finished here. If the conversion reports failure, control
            // falls through and the note is embedded as a chunk instead.
            if (!option("msword-branch-textnotes_altchunks")) {
                bool ok = false;
                std::vector<XMLElement*> paragraphs = html ? w_paraFromHTML(data, &ok) : w_paraFromRTF(data, &ok);
                if (ok) {
                    for (XMLElement* paragraph : paragraphs)
                        insert(paragraph);
                    return;
                }
            }
            // The part is named after the note's uid without its braces: {A1} in HTML becomes
            // A1.html.
            std::string name = office::str(qx_reference(note).uid());
            if (!name.empty() && name.front() == '{')
                name.erase(0, 1);
            if (!name.empty() && name.back() == '}')
                name.pop_back();
            name = office::safeFileName(name, "note") + (html ? ".html" : ".rtf");
            const char* folder = html ? "html" : "rtf";
            CLFileWrapper* directory = _packager->fileWrapper()->lookupFileWrapperAtPath(folder);
            if (!directory)
                directory = _packager->fileWrapper()->addDirectoryWrapperAtPath(folder);
            // The relationship below is built from this exact name, so a file already holding it
            // is removed before the new one is added.
            if (CLFileWrapper* old = directory->lookupFilename(name))
                directory->removeFileWrapper(old);
            directory->addRegularFileWithContentsPreferredFilename(data, name);
            // The target starts at the package root because the html and rtf folders lie there and
            // not beside the main part.
            CLString* rid = _packager->addRelationshipDocumentTargetMode(
                "aFChunk", _main, std::string("/") + folder + "/" + name, "Internal");
            XMLElement* chunk = elem("w:altChunk", "r:id", rid);
            // Tells Word whether the chunk keeps its own formatting or takes on that of the
            // surrounding document.
            chunk->addChild(elems(
                "w:altChunkPr",
                {elem("w:matchSrc", "w:val", option("msword-textnote-matchsourceformatting") ? "true" : "false")}));
            insert(chunk);
        });
    }
}

void qx_wordxml_export::exportBranchFloatingComments(XMLElement* element) {
    for (XMLElement* comment : items(qx_branch(element).floatingComments())) {
        // The bookmark name grows piece by piece: prefix, four zeros, then the number that
        // bookmarkId() gives for the name so far. std::stoi needs that id to begin with digits.
        // The start and end elements are made only once the name is complete, so that both carry
        // the same one.
        QXOfficeBookmark bookmark("_ZV3FC");
        for (int value : {0, 0, 0, 0})
            bookmark += value;
        bookmark += std::stoi(bookmarkId(bookmark));
        insert(elems(w_p(), {bookmarkStart(bookmark), w_r_nl(qx_reference(comment).title()), bookmarkEnd(bookmark)}));
        addCitation(qx_reference(comment).uid());
    }
}

void qx_wordxml_export::exportBranchFloatingPictures(XMLElement* element) {
    for (XMLElement* picture : items(qx_branch(element).floatingPictures())) {
        qx_reference item(picture);
        guarded("w: could not export picture of branch '%s'", office::str(qx_branch(element).title()), [&]() {
            // 100 by 100 is the pixel box for the picture; the two zeros leave the printed size to
            // be derived from the pixels.
            XMLElement* run = addPicture(item.uid(), item.title(), item.target(), 100, 100, 0, 0);
            if (!run)
                return;
            QXOfficeBookmark bookmark("_ZV3FP");
            for (int value : {0, 0, 0, 0})
                bookmark += value;
            bookmark += std::stoi(bookmarkId(bookmark));
            insert(elems(w_p(), {bookmarkStart(bookmark), run, bookmarkEnd(bookmark)}));
            addCitation(item.uid());
        });
    }
}

void qx_wordxml_export::exportBranchAttachments(XMLElement* element) {
    bool imageIn = option("msword-attached-image_in_document");
    bool imageLink = option("msword-attached-image_as_hypelink");
    for (XMLElement* attachment : items(qx_branch(element).attachments())) {
        qx_reference item(attachment);
        std::string type = office::str(item.type());
        std::string target = office::str(item.target());
        // An attachment is dropped when the option for its type is off. Pictures have two options,
        // inline or link, and are dropped only if both are off.
        if ((type == "picture" && !imageIn && !imageLink) ||
            (type == "sound" && !option("msword-attached-sound_as_hypelink")) ||
            (type == "video" && !option("msword-attached-video_as_hypelink")) ||
            (type == "text" && !option("msword-attached-text_as_hypelink")) ||
            ((type == "web" || type == "mail") && !option("msword-attached-hypelink")) ||
            (type == "flash" && !option("msword-attached-flash_as_hypelink")))
            continue;
        // Web and mail links show their full address, other items just the file name. The display
        // option replaces either with the title.
        std::string text = type == "web" || type == "mail" ? target : office::lastComponent(target);
        if (option("msword-display_name_of_objects"))
            text = office::str(item.title());
        // Imported links often have no uid; they get one here so that they are written like any other.
        if (office::str(item.uid()).empty())
            item.setUid(CLString::bracketedUUID());
        // A PDF is not placed as an inline picture, so an attachment of type picture with a PDF
        // target becomes a link.
        bool inlineCandidate = type == "picture" && office::lowercase(office::extension(target)) != "pdf";
        if (type == "hyperlink" &&
            (!option("msword-attached-hypelink") || (item.isButton() && !option("msword-attached-button_as_hypelink"))))
            continue;
        // A generic attachment is judged by its file extension, under the same options as the
        // typed ones. With all five options on, no kind could be rejected, so the lookup is
        // skipped.
        if ((type == "attachment" || type == "file") &&
            !(imageIn && option("msword-attached-sound_as_hypelink") && option("msword-attached-video_as_hypelink") &&
              option("msword-attached-text_as_hypelink") && option("msword-attached-flash_as_hypelink"))) {
            std::string kind =
                office::str(_packager->referenceTypeForFileExtension(office::lowercase(office::extension(target))));
            if ((kind == "picture" && !imageIn && !imageLink) ||
                (kind == "sound" && !option("msword-attached-sound_as_hypelink")) ||
                (kind == "video" && !option("msword-attached-video_as_hypelink")) ||
                (kind == "text" && !option("msword-attached-text_as_hypelink")) ||
                (kind == "flash" && !option("msword-attached-flash_as_hypelink")))
                continue;
        }
        QXOfficeBookmark bookmark("_ZV3AT");
        bookmark += type;
        bookmark += std::stoi(bookmarkId(bookmark));
        // The link option outranks the inline one: with both on, the picture is written as a link.
        if (inlineCandidate && !imageLink) {
            // run stays null if no picture could be made. The item then falls through to the
            // hyperlink below, which uses the same bookmark.
            XMLElement* run = nullptr;
            guarded("w: could not export picture of branch '%s'", office::str(qx_branch(element).title()),
                    [&]() { run = addPicture(item.uid(), text, target, 100, 100, 0, 0); });
            if (run) {
                insert(elems(w_p(), {bookmarkStart(bookmark), run, bookmarkEnd(bookmark)}));
                addCitation(item.uid());
                continue;
            }
        }
        auto style = [] { return elem("w:rStyle", "w:val", "Hyperlink"); };
        std::string uri = office::str(QXPackager::validate_uri(target));
        // A complex HYPERLINK field: begin, instruction, separate, visible text, end. Each run
        // carries the Hyperlink character style, and the bookmark encloses the whole field.
        insert(elems(w_p(), {bookmarkStart(bookmark), w_fldChar("begin", {style()}),
                             w_instr(" HYPERLINK \"" + uri + "\"", {style()}), w_fldChar("separate", {style()}),
                             w_r(text, {style()}), w_fldChar("end", {style()}), bookmarkEnd(bookmark)}));
        addCitation(item.uid());
    }
}

// Each connection becomes a short "See" paragraph with a REF field to the other branch. The field
// finds its target by bookmark name, so the name built here has to equal the one at that branch's
// heading.
void qx_wordxml_export::exportBranchConnections(XMLElement* element) {
    for (XMLElement* connection : items(qx_branch(element).connections())) {
        // The seven characters of "branch:" are cut off below to get the uid: "branch:X1" looks up
        // X1.
        std::string target = office::str(qx_reference(connection).target());
        if (target.rfind("branch:", 0) != 0)
            continue;
        // Every branch of the work list is exported, so the target only has to be in it.
        XMLElement* targetBranch = branchForId(target.substr(7));
        if (!targetBranch)
            continue;
        std::string number = numberForUID(target.substr(7));
        QXOfficeBookmark label("_ZV3XX");
        label += std::stoi(bookmarkId(label));
        // For a target numbered 1.2 the pieces are "BRANCH" and "1.2"; the field uses what name()
        // makes of them.
        QXOfficeBookmark heading("BRANCH");
        heading += number;
        QXOfficeBookmark reference("_ZV3BC");
        for (int value : {0, 0, 0, 0})
            reference += value;
        reference += number;
        reference += std::stoi(bookmarkId(reference));
        // Getting the key back means that there is no translation, and the key itself is not fit
        // to be shown.
        std::string see = localized("Branch Connection: See");
        if (see == "Branch Connection: See")
            see = "See ";
        auto style = [] { return elem("w:rStyle", "w:val", "SubtleReference"); };
        // The target's current title is stored as the field result, so the reference is readable
        // before Word updates the field. The \h switch makes it clickable.
        insert(elems(w_p(), {bookmarkStart(label), w_r(see), bookmarkEnd(label), bookmarkStart(reference),
                             w_fldChar("begin", {style()}),
                             w_instr("REF " + heading.name() + " \\h \\* MERGEFORMAT ", {style()}),
                             w_fldChar("separate", {style()}), w_r(qx_branch(targetBranch).title(), {style()}),
                             w_fldChar("end", {style()}), bookmarkEnd(reference)}));
    }
}
