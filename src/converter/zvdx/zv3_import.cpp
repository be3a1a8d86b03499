/*
 * Runs the import of a package into a native document. perform() sets up paths and calendar,
 * replaces the root branches and then brings over floating elements, icons, project data, styles
 * and settings before it commits. importBranchContentToBranch() fills one branch and calls itself
 * for the branches below, handing each kind of content to a method of its own. Pictures are found
 * through _pictureFile(), and embedded attachments are written to the folder from
 * _outputResourcesFolder(). The fields _basePath, _outputResources and _calendar are shared by
 * these steps, so perform() sets them up before any branch is read.
 */
#include "converter/zvdx/zv3_import.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/qx_branch.h"
#include "converter/qx_reference.h"
#include "converter/qx_style.h"
#include "converter/zvdx/ZV3Layouts.h"
#include "converter/zvdx/ZV3NoteText.h"
#include "converter/zvdx/ZV3Packager.h"
#include "converter/zvdx/ZV3Support.h"
#include "converter/zvdx/zv3_branch.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLFileManager.h"
#include "core/CLFileWrapper.h"
#include "core/CLLog.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLRTFUtility.h"
#include "core/CLString.h"
#include "core/CLThread.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstdio>
#include <string>

using namespace zv3support;

namespace {

// The native document takes no empty title on creation: a branch without one gets it afterwards.
cl_string placeholder(CLString* title) {
    return cvt::isEmpty(title) ? cl_string("-") : cl_string(title);
}

// The counterpart of placeholder(), and it must test the same condition: a branch created as "-"
// for want of a title has that text cleared here.
XMLElement* withTitle(XMLElement* branch, CLString* title) {
    if (cvt::isEmpty(title))
        qx_branch(branch).setTitle("");
    return branch;
}

} // namespace

// The order matters: the calendar and _basePath must be ready before branches are read, branches
// get their uids before styles are filed under them, and the commit comes after everything has
// been written.
void zv3_import::perform() {
    _main = _packager->documentAtPath("PlexmoraData");
    CL_PARAMETER_ASSERT(_main, "document");
    _packager->preloadStyles();
    _document->preloadStyles();
    _basePath = absolutePath(_converter->inputFilePath());
    CL_PARAMETER_ASSERT(_basePath, "basepath");
    // May be null at this point. _outputResourcesFolder() then asks for the folder when the first
    // embedded attachment needs it.
    _outputResources = absolutePath(_converter->propertyString(qxcvt::OutputResourcesFilePath));

    // An unknown timescale raises in here, before any root branch of the native document has been
    // removed.
    if (CLCalendar* calendar = documentCalendar()) {
        _calendar = calendar;
        _document->setCalendar(calendar);
    }
    _document->removeAllRootBranches();
    CLArray* roots = zv3_node::elementsAtPath(_main->rootElement(), "document/docnode/subbranches.list/branch");
    // A root element whose name does not start with "HLDocument3" is treated as having no
    // branches, so the exception below covers both cases.
    if (!_main->rootElement() || !std::string(cvt::text(_main->rootElement()->name())).starts_with("HLDocument3"))
        roots = CLMutableArray::arrayWithCapacity(0);
    if (roots->count() == 0)
        CLException::raiseFormat(QXConverterException, "Could not find any root branch in ZV3 document");

    CLFileWrapper* package = _packager->fileWrapper();
    if (CLFileWrapper* preview = package->lookupFilename("preview.png")) {
        // The old images are removed once the copy exists, so a preview that cannot be copied
        // leaves the native document's own in place. The thumbnail goes too and is not replaced.
        if (CLFileWrapper* copy = copyOf(preview, "preview")) {
            CLFileWrapper* native = _document->fileWrapper();
            for (const char* name : {"preview", "thumbnail"}) {
                if (CLFileWrapper* old = native->lookupFilename(name))
                    native->removeFileWrapper(old);
            }
            native->addFileWrapper(copy);
        }
    }

    XMLElement* documentElement = _packager->documentElement();
    // Has to come before importStyles(), which files the document's style under the uid the native
    // document reports.
    _document->setDocumentUID(zv3_node(documentElement).uid());
    struct Property {
        CLString* (ZV3Packager::*get)();
        void (MMDocument::*set)(cl_string);
        const char* name;
    };
    // Each row pairs a package getter with a native setter through member pointers, plus the
    // property name that is checked before either is called.
    const Property properties[] = {
        {&ZV3Packager::documentAuthor, &MMDocument::setDocumentAuthor, "document.author"},
        {&ZV3Packager::documentCategory, &MMDocument::setDocumentCategory, "document.category"},
        {&ZV3Packager::documentComments, &MMDocument::setDocumentComments, "document.comments"},
        {&ZV3Packager::documentCompany, &MMDocument::setDocumentCompany, "document.company"},
        {&ZV3Packager::documentKeywords, &MMDocument::setDocumentKeywords, "document.keywords"},
        {&ZV3Packager::documentManager, &MMDocument::setDocumentManager, "document.manager"},
        {&ZV3Packager::documentSubject, &MMDocument::setDocumentSubject, "document.subject"},
        {&ZV3Packager::documentTitle, &MMDocument::setDocumentTitle, "document.title"},
    };
    for (const Property& property : properties) {
        // A property the package does not have is skipped, so its getter's result cannot overwrite
        // what the native document already holds.
        if (zv3_node(documentElement).propertyValue(property.name))
            (_document->*property.set)((_packager->*property.get)());
    }
    importBaseStyle();

    double offset = 0.0;
    for (size_t i = 0; i < roots->count(); ++i) {
        zv3_branch source(static_cast<XMLElement*>(roots->objectAtIndex(i)));
        // The title is asked for just when the branch has a text element. Without one it stays
        // null, and the branch ends up with an empty title.
        CLString* title = source.branchText() ? source.title() : nullptr;
        qx_branch target(withTitle(_document->addRootBranchWithTitle(placeholder(title)), title));
        target.setIncludeInExport(source.includeInExport());
        importBranchContentToBranch(source, target);
        // Root branches are set apart in steps of 200. The first keeps its place, the second gets
        // "{0, -200.00}" and the third "{0, -400.00}". This follows the content import because
        // that gives the target its uid, under which the style is looked up.
        if (offset != 0.0) {
            char text[64];
            std::snprintf(text, sizeof text, "{0, %.2f}", offset);
            // The offset goes to the first five native layouts and not to the rest of the table.
            for (size_t row = 0; row < 5; ++row) {
                XMLElement* styleElement =
                    _document->styleNodeForUIDAndLayoutCreatesIfNeeded(target.uid(), zv3layouts::Native[row], true);
                qx_style style(styleElement);
                if (styleElement)
                    style.setStringValueForStyleAttributeName(text, "branch.parentOffset", "p");
            }
        }
        offset -= 200.0;
    }

    CLArray* pictures = _packager->floatingPictures();
    for (size_t i = 0; i < pictures->count(); ++i) {
        auto* element = static_cast<XMLElement*>(pictures->objectAtIndex(i));
        zv3_node node(element);
        CLString* title = node.propertyValue("floatingpicture.text");
        CLFileWrapper* file = _pictureFile(element, false);
        // A floating picture needs both a title and a file; with either one absent it is left out.
        if (!title || !file)
            continue;
        if (XMLElement* picture = _document->addFloatingPictureWithTitleFile(title, file))
            qx_reference(picture).setIncludeInExport(node.includeInExport());
        dropCachedBytes(file);
    }
    CLArray* comments = _packager->floatingComments();
    for (size_t i = 0; i < comments->count(); ++i) {
        zv3_node node(static_cast<XMLElement*>(comments->objectAtIndex(i)));
        CLString* text = node.propertyValue("floatingtext.text");
        if (cvt::isEmpty(text))
            continue;
        qx_reference(_document->addFloatingComment(text)).setIncludeInExport(node.includeInExport());
    }

    CLArray* icons = zv3_node::elementsAtPath(_main->rootElement(), "document/icons/embeddedicons.list/iconitem");
    for (size_t i = 0; i < icons->count(); ++i) {
        auto* item = static_cast<XMLElement*>(icons->objectAtIndex(i));
        CLString* uid = item->stringValueForAttributeName("id");
        CLString* name = item->stringValueForAttributeName("name");
        CLArray* handles = item->elementsForName("filehandle");
        // An icon without a name is still taken, but it needs an id to be filed under and at least
        // one file handle, of which the last is used.
        if (!uid || handles->count() == 0)
            continue;
        bool embedded = false;
        CLString* path = zv3_node(static_cast<XMLElement*>(handles->lastObject())).filePath("", &embedded, nullptr);
        // Just embedded files whose path begins with "Resources" are taken as icons; links to
        // files elsewhere are passed over.
        if (!embedded || !path || !path->hasPrefix("Resources"))
            continue;
        CLFileWrapper* resource = _packager->resourceForName(path->lastPathComponent());
        if (CLFileWrapper* copy = copyOf(resource, path->lastPathComponent()))
            _document->addIconItemPictureWithTitleFile(uid, name, copy);
    }

    importTaskResources();
    importProject();
    importStyles();
    importBibliography();
    importLegend();
    importUserSettings();
    // Comes last because the steps above still change the native document.
    _document->commitAllDocuments();
}

// Fills a target that already exists with the content of its source and then descends into the
// branches below, so the call depth equals the nesting of the map. The caller creates the branch
// and sets its title and export flag.
void zv3_import::importBranchContentToBranch(zv3_branch& source, qx_branch& target) {
    // Comes first because the styles further down are filed under target.uid(); set later, they
    // would end up under the uid the branch had on creation.
    target.setUid(source.uid());
    if (CLString* comment = source.comment())
        target.setComment(comment);
    CLArray* icons = source.icons();
    if (icons && icons->count())
        target.setIcons(icons);
    if (XMLElement* element = source.picture()) {
        zv3_node picture(element);
        CLFileWrapper* file = _pictureFile(element, true);
        CLString* title = picture.propertyValue("branchpicture.text");
        // The title travels in the metadata of the file, since the call that sets the picture gets
        // null in its title argument.
        if (file && title)
            file->metadata()->setObjectForKey(title, cl_string("title").clString());
        if (file) {
            if (XMLElement* made = target.setPictureTitlePackage(file, nullptr, _document)) {
                if (CLString* oid = picture.attributeValue("OId"))
                    qx_reference(made).setUid(oid);
                qx_reference(made).setIncludeInExport(picture.includeInExport());
            }
            dropCachedBytes(file);
        }
    }
    importFloatingComments(source.floatingComments(), target);
    importFloatingPictures(source.floatingPictures(), target);
    importTextNotes(source.textNotes(), target);
    importConnections(source.connections(), target);
    importAttachments(source.attachments(), target);
    importHyperlinks(source.hyperlinks(), target);

    CLString* scale = _packager->timescale();
    const std::string timescale = scale ? cvt::text(scale) : "";
    // A package without a timescale has an empty name here and so takes the last case, where plain
    // dates are imported.
    if (timescale == "projectmanagement") {
        importTask(source, target);
    } else if (timescale == "taskmanagement") {
        importTask(source, target);
        // Runs after importTask(), so where the branch has a start date of its own, that one is
        // the last to be passed to setDates().
        importDates(source, target);
    } else {
        importDates(source, target);
    }

    CLString* oid = source.uid();
    // A branch can have a style in each layout. Native elements are created just for layouts in
    // which the package has one.
    for (size_t row = 0; row < zv3layouts::Count; ++row) {
        if (XMLElement* style = _packager->styleNodeForUIDAndLayout(oid, zv3layouts::Package[row])) {
            zv3_node from(style);
            XMLElement* toElement =
                _document->styleNodeForUIDAndLayoutCreatesIfNeeded(target.uid(), zv3layouts::Native[row], true);
            qx_style to(toElement);
            if (toElement)
                importStyleToStyle(from, to);
        }
        // In the Gantt layout the task of a branch can be styled apart from the branch. Its style
        // is filed under the task's own OId on both sides.
        if (row == zv3layouts::GanttRow) {
            XMLElement* task = zv3_node::firstChild(source.obj(), "task");
            CLString* taskOId = task ? task->stringValueForAttributeName("OId") : nullptr;
            XMLElement* style = taskOId ? _packager->styleNodeForUIDAndLayout(taskOId, "gantt.styles") : nullptr;
            if (style) {
                zv3_node from(style);
                XMLElement* toElement =
                    _document->styleNodeForUIDAndLayoutCreatesIfNeeded(taskOId, "gantt.styles", true);
                qx_style to(toElement);
                if (toElement)
                    importStyleToStyle(from, to);
            }
        }
    }
    XMLElement* text = source.branchText();
    // The branch and its text element have separate common styles, but both go to the one shared
    // style of the target. The text comes second, so its value is the last one written for a key
    // that both have.
    for (XMLElement* style :
         {_packager->styleNodeForUIDAndLayout(oid, "common.styles"),
          text ? _packager->styleNodeForUIDAndLayout(zv3_node(text).uid(), "common.styles") : nullptr}) {
        if (!style)
            continue;
        zv3_node from(style);
        XMLElement* toElement = _document->styleNodeForUIDAndLayoutCreatesIfNeeded(target.uid(), "shared.styles", true);
        qx_style to(toElement);
        if (toElement)
            importStyleToStyle(from, to);
    }

    CLArray* children = source.subbranches();
    // The same steps as for root branches in perform(), without the offset. The child must be
    // created before its content can be imported into it.
    for (size_t i = 0; i < children->count(); ++i) {
        zv3_branch child(static_cast<XMLElement*>(children->objectAtIndex(i)));
        CLString* title = child.branchText() ? child.title() : nullptr;
        qx_branch made(withTitle(target.addBranchWithTitle(placeholder(title)), title));
        made.setIncludeInExport(child.includeInExport());
        importBranchContentToBranch(child, made);
    }

    if (XMLElement* user = _packager->styleNodeForUIDAndLayout(oid, "user.styles")) {
        CLString* collapsed = zv3_node(user).propertyValue("branch.collapsed");
        // Exactly "-1" means collapsed; with any other value no style element is created for it.
        if (collapsed && collapsed->isEqualToString("-1")) {
            XMLElement* styleElement = _document->styleForBranchCreatesIfNeeded(target.obj(), "document.styles", true);
            qx_style style(styleElement);
            if (styleElement)
                style.setStringValueForStyleAttributeName("1", "branch.collapsed", nullptr);
        }
    }
}

// Tries several places in turn. A floating picture is first looked up at its embedded path or
// through its handle, a branch picture last of all inside the package; in between come the file on
// disk and the resource of the same name. If nothing usable turns up, the converter is asked for
// an image, and the result can still be null.
CLFileWrapper* zv3_import::_pictureFile(XMLElement* element, bool branchPicture) {
    zv3_node node(element);
    bool embedded = false;
    CLString* path = node.filePath(_basePath, &embedded, _converter);
    // With no path there is nothing to look for, so neither a request nor a warning follows.
    if (!path || path->length() == 0)
        return nullptr;
    CLFileWrapper* package = _packager->fileWrapper();
    CLFileWrapper* file = nullptr;
    if (!branchPicture)
        file = embedded ? package->lookupFileWrapperAtPath(path) : node.fileWrapper(_basePath, nullptr);
    // Files on disk come only from the package's own folder.
    if (!file && !embedded) {
        CLString* inside = pathInsideFolder(path, _basePath);
        bool directory = false;
        // A folder at that path does not count, since a picture has to be a regular file.
        if (inside && CLFileManager::defaultManager()->fileExistsAtPathIsDirectory(inside, &directory) && !directory)
            file = CLFileWrapper::alloc()->initWithPath(inside)->autorelease();
    }
    // Resources are found by bare name, so "Resources/a.png" is looked up as "a.png".
    if (!file)
        file = _packager->resourceForName(path->lastPathComponent());
    if (!file && branchPicture)
        file = package->lookupFileWrapperAtPath(path);
    // A wrapper that is a folder or has no contents counts as not found. The answer to the request
    // replaces it even if that answer is null.
    if (!file || !file->isRegularFile() || !file->regularFileContents()) {
        // A branch picture is asked for by its whole path, a floating one by its file name alone.
        cl_string asked = branchPicture ? cl_string(path) : cl_string(path->lastPathComponent());
        file = _converter->askMissingImage(asked, "image/png", 256, 256);
    }
    // A linked picture nobody could supply is left out, and the user is told which.
    if (!file && !embedded)
        _converter->addWarning(pathInsideFolder(path, _basePath)
                                   ? "The linked picture '%s' was not found and is left out"
                                   : "The linked picture '%s' is outside the document's folder and is left out",
                               cvt::text(path));
    return file;
}

void zv3_import::importFloatingComments(CLArray* elements, qx_branch& target) {
    for (size_t i = 0; i < elements->count(); ++i) {
        zv3_node node(static_cast<XMLElement*>(elements->objectAtIndex(i)));
        CLString* text = node.propertyValue("floatingtext.text");
        if (cvt::isEmpty(text))
            continue;
        qx_reference comment(_document->addFloatingComment(text));
        // The comment is added to the document as a whole, and this link is what ties it to the
        // branch.
        comment.connectToBranch(target.obj());
        if (CLString* oid = node.attributeValue("OId"))
            comment.setUid(oid);
        comment.setIncludeInExport(node.includeInExport());
    }
}

// Like the picture loop in perform(), but each picture is also tied to its branch and takes over
// the OId if it has one.
void zv3_import::importFloatingPictures(CLArray* elements, qx_branch& target) {
    for (size_t i = 0; i < elements->count(); ++i) {
        auto* element = static_cast<XMLElement*>(elements->objectAtIndex(i));
        zv3_node node(element);
        CLString* title = node.propertyValue("floatingpicture.text");
        CLFileWrapper* file = _pictureFile(element, false);
        if (!title || !file)
            continue;
        if (XMLElement* made = _document->addFloatingPictureWithTitleFile(title, file)) {
            qx_reference picture(made);
            picture.connectToBranch(target.obj());
            if (CLString* oid = node.attributeValue("OId"))
                picture.setUid(oid);
            picture.setIncludeInExport(node.includeInExport());
        }
        dropCachedBytes(file);
    }
}

void zv3_import::importTextNotes(CLArray* elements, qx_branch& target) {
    cvt::PoolScope pool;
    CLFileWrapper* package = _packager->fileWrapper();
    for (size_t i = 0; i < elements->count(); ++i) {
        auto* element = static_cast<XMLElement*>(elements->objectAtIndex(i));
        zv3_node node(element);
        CLString* stream = node.attributeValue("rtfstream");
        if (!stream)
            continue;
        stream = stream->stringByStandardizingPath();
        CLFileWrapper* entry = package->lookupFileWrapperAtPath(stream);
        CLData* contents = entry ? entry->regularFileContents() : nullptr;
        if (!contents)
            continue;
        // Starts as a plain copy of the package entry. The cases below replace it when the note
        // needs converting or a folder, and otherwise this copy is what gets added.
        CLFileWrapper* body = copyOf(entry, nullptr);
        CLString* title = node.propertyValue("branchtextnote.text");
        CLArray* linked = zv3_node::elementsAtPath(element, "LinkedFiles.list/filehandle");
        bool html = false;
        // The extension is compared in lower case, so "HTML" counts too. HTML is kept and flagged
        // as such if the job's property asks for it, and otherwise converted to RTF.
        if (stream->pathExtension()->lowercaseString()->isEqualToString("html")) {
            if (_converter->propertyInt("msword-textnote-keephtml", 0) != 0) {
                html = true;
            } else {
                CLString* answer = _converter->Html2Rtf(CLString::stringWithUTF8StringLength(
                    static_cast<const char*>(contents->bytes()), contents->length()));
                // If the conversion gives no answer, the note is still added, with an empty body.
                const std::string rtf = answer ? cvt::text(answer) : "";
                body = CLFileWrapper::alloc()->initRegularFileWithContents(dataOf(rtf))->autorelease();
            }
        } else if (linked->count()) {
            // A note with linked files becomes a folder that holds the text as TXT.rtf and the
            // files beside it.
            CLFileWrapper* folder = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
            body->setPreferredFilename("TXT.rtf");
            body->setFilename("TXT.rtf");
            folder->addFileWrapper(body);
            std::string text = bytesOf(contents);
            for (size_t j = 0; j < linked->count(); ++j) {
                zv3_node handle(static_cast<XMLElement*>(linked->objectAtIndex(j)));
                CLFileWrapper* file = handle.fileWrapper(_basePath, nullptr);
                // A linked file that is absent or empty is looked for once more, inside the
                // package, if its handle says that it is embedded.
                if (!file || !file->regularFileContents() || file->regularFileContents()->length() == 0) {
                    bool embedded = false;
                    CLString* path = handle.filePath(_basePath, &embedded, nullptr);
                    file = path && embedded ? package->lookupFileWrapperAtPath(path) : nullptr;
                }
                CLData* data = file ? file->regularFileContents() : nullptr;
                if (!data || data->length() == 0)
                    continue;
                CLString* name = file->filename() ? file->filename() : file->preferredFilename();
                CLFileWrapper* picture = copyOf(file, name);
                if (!handle.attributeValue("filepath"))
                    continue;
                // The folder returns the key under which it holds the picture. That key, not the
                // original name, goes into both the wrapper and the text, so the two agree even if
                // the key differs from the name.
                CLString* key = folder->addFileWrapper(picture);
                picture->setFilename(key);
                CLString* relative = handle.attributeValue("rel_filepath");
                // The check above has made sure that filepath exists, so relative cannot be null
                // after this.
                if (!relative)
                    relative = handle.attributeValue("filepath");
                zv3note::fieldToAttachment(text, cvt::text(key), cvt::text(relative));
            }
            // The text is changed for one file after another, so it is stored once all of them are
            // done. From here on the folder is the note's body.
            body->setRegularFileContents(dataOf(text));
            body = folder;
        } else if (contents->length()) {
            // If the RTF conversion returns nothing, the plain copy made above stays the body.
            if (CLFileWrapper* rtf = CLRTFUtility::rtf_QXRTFFileWrapperFromWordRTF(CLData::dataWithData(contents)))
                body = rtf;
        }
        XMLElement* note = _document->addTextNoteTitleFileWrapper(title, body, html);
        // Notes keep the package's order: each goes after the branch's last note.
        CLArray* notes = target.textNotes();
        // With the last note at child index 4 the new one goes in at 5. The first note of a branch
        // has nothing to follow and is added in the usual way.
        if (notes->count())
            target.obj()->insertChildAtIndex(
                note, static_cast<uint64_t>(
                          cvt::elementIndex(target.obj(), static_cast<XMLElement*>(notes->lastObject())) + 1));
        else
            target.addTextNote(note);
        if (CLString* oid = node.attributeValue("OId"))
            qx_reference(note).setUid(oid);
        qx_reference(note).setIncludeInExport(node.includeInExport());
    }
}

void zv3_import::importConnections(CLArray* elements, qx_branch& target) {
    for (size_t i = 0; i < elements->count(); ++i) {
        zv3_node node(static_cast<XMLElement*>(elements->objectAtIndex(i)));
        // Handed on unchanged, which fits because branches keep their package uids. A relation
        // without a target is dropped.
        CLString* to = node.attributeValue("target");
        if (!to)
            continue;
        CLString* label = node.propertyValue("branchrelation.text", "");
        qx_reference connection(target.addConnection(label, to));
        connection.setIncludeInExport(node.includeInExport());
        connection.setUid(node.uid());
        if (XMLElement* style = _packager->styleNodeForUIDAndLayout(node.uid(), "common.styles")) {
            zv3_node from(style);
            // Connection styles go to "document.styles", while the common styles of branches go to
            // "shared.styles".
            XMLElement* intoElement =
                _document->styleNodeForUIDAndLayoutCreatesIfNeeded(node.uid(), "document.styles", true);
            qx_style into(intoElement);
            if (intoElement)
                importStyleToStyle(from, into);
        }
    }
}

// Asks the outside for a folder through the converter's Result property and remembers the answer,
// so later attachments do not ask again.
CLString* zv3_import::_outputResourcesFolder() {
    if (_outputResources)
        return _outputResources;
    _converter->setPropertyInt(qxcvt::Result, static_cast<int32_t>(QXCVT_REQUEST_RESOURCES_FOLDER));
    // Waits until another party changes Result. The request is set before the loop, as otherwise
    // the loop would end at once.
    while (_converter->propertyInt(qxcvt::Result, 0) == QXCVT_REQUEST_RESOURCES_FOLDER)
        CLSleep(1000);
    CL_PARAMETER_ASSERT(_converter->propertyInt(qxcvt::Result, 0) == QXCVT_RESULT_RUNNING,
                        "converter->propertyInt(QXCvtPrResult) == QXCVT_RESULT_RUNNING");
    _outputResources = absolutePath(_converter->propertyString(qxcvt::OutputResourcesFilePath));
    // An answer without a folder is taken as a cancelled job and ends the import with the "Cancel"
    // exception.
    if (!_outputResources)
        CLException::raiseFormat("Cancel", "");
    return _outputResources;
}

void zv3_import::importAttachments(CLArray* elements, qx_branch& target) {
    for (size_t i = 0; i < elements->count(); ++i) {
        zv3_node node(static_cast<XMLElement*>(elements->objectAtIndex(i)));
        CLString* title = node.propertyValue("attachment.text", "");
        bool embedded = false;
        CLString* path = node.filePath(_basePath, &embedded, _converter);
        // A linked file is only referred to, never read: its link stays even where the file is not
        // in the package's folder.
        if (!path)
            path = node.linkedPath();
        if (!path)
            continue;
        if (embedded) {
            // Asked for just when an embedded file turns up, so a document without such
            // attachments does not trigger the request.
            CLString* folder = _outputResourcesFolder();
            CLString* name = path->lastPathComponent();
            if (CLFileWrapper* resource = _packager->resourceForName(name)) {
                CLString* written = folder->stringByAppendingPathComponent(name);
                CLFileManager::defaultManager()->createDirectoryAtPathAttributes(folder, nullptr);
                // The attachment points to the written file if writing worked; otherwise it keeps
                // the path from the package.
                if (resource->writeToFileAtomicallyUpdateFilenames(written, true, true))
                    path = written;
                dropCachedBytes(resource);
            } else {
                CLLog("Warning: resource not found %s", cvt::text(path));
            }
        }
        CLString* type = _packager->referenceTypeForFileExtension(path->pathExtension());
        qx_reference attachment(target.addAttachment(title, path, type));
        if (CLString* oid = node.attributeValue("OId"))
            attachment.setUid(oid);
        attachment.setIncludeInExport(node.includeInExport());
    }
}

void zv3_import::importHyperlinks(CLArray* elements, qx_branch& target) {
    for (size_t i = 0; i < elements->count(); ++i) {
        zv3_node node(static_cast<XMLElement*>(elements->objectAtIndex(i)));
        CLString* address = node.propertyValue("hyperlink.url");
        if (!address)
            continue;
        // A link without text shows its address as the title.
        CLString* title = node.propertyValue("hyperlink.text", address);
        // A "mailto:" address is a mail link as much as a bare address is.
        qx_reference link(address->hasPrefix("mailto:") ? target.addAttachment(title, address, "mail")
                                                        : target.addHyperlink(title, address));
        if (CLString* oid = node.attributeValue("OId"))
            link.setUid(oid);
        link.setIncludeInExport(node.includeInExport());
        // The flag is set for buttons and otherwise left as it was on creation.
        if (node.isButton())
            link.setIsButton(true);
    }
}

void zv3_import::importBibliography() {
    if (CLData* sources = _packager->bibliographySourcesData()) {
        _document->setBibliographySourcesData(sources);
        // Citations are taken over just when there are sources, so a package with citations alone
        // leaves the native bibliography untouched.
        if (CLData* citations = _packager->bibliographyCitationsData())
            _document->setBibliographyCitationsData(citations);
    }
}

void zv3_import::importLegend() {
    // Without legend data the native document keeps what it has.
    if (CLData* legend = _packager->legendData())
        _document->setLegendData(legend);
}
