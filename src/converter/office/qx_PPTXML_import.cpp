/*
 * Turns a PowerPoint package into a mind map: the first imported slide becomes the root branch and
 * the later ones become branches below it. perform() drives the work, reading the slide list,
 * importing slide by slide, then finishing what needs the whole set of slides. Bullet lists and
 * slide jumps are therefore only recorded during the slide pass and are resolved afterwards, when
 * every target branch exists. Within a slide, the shapes one step has used are remembered in
 * _handled, so that the last step can turn the unclaimed text shapes into notes. Package parts are
 * reached through relationship ids, which are resolved against the folder of the document that
 * holds them.
 */
#include "converter/office/qx_PPTXML_import.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/QXOfficeBookmark.h"
#include "converter/office/QXPPTNumbering.h"
#include "converter/office/QXPPTXMLPackager.h"
#include "converter/office/QXPPTXMLSupport.h"
#include "converter/qx_reference.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLFileManager.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <algorithm>
#include <cstdio>

using namespace pptx;

namespace {

// A UTF-8 HTML document around the body markup.
CLData* htmlDocument(const std::string& body) {
    const std::string html = "<html><head><meta charset=\"UTF-8\"></head><body>" + body + "</body></html>";
    return CLData::dataWithBytesLength(html.data(), html.size());
}

const char SlideJump[] = "ppaction://hlinksldjump";

// A missing target or one that cannot be decoded gives an empty string, which the callers treat as
// having no link.
std::string decoded(CLString* target) {
    CLString* text = target ? target->stringByReplacingPercentEscapesUsingEncoding(CLUTF8StringEncoding) : nullptr;
    return text ? str(text) : std::string();
}

std::string pptAttribute(XMLNode* node, const std::string& xpath) {
    return lastString(node, xpath);
}

// Levels below a branch follow its place in the tree.
void relevel(qx_branch branch) {
    CLArray* children = branch.subbranches();
    for (size_t i = 0; i < children->count(); ++i) {
        qx_branch child(static_cast<XMLElement*>(children->objectAtIndex(i)));
        // The child's level is set before the recursion, because the next call derives the
        // grandchildren's levels from it.
        child.setLevel(branch.level() + 1);
        relevel(child);
    }
}

// The walk starts at the branch itself, so a branch counts as its own ancestor.
// _arrangeBulletLists needs this to keep a branch from being moved below itself.
bool isAncestor(XMLElement* candidate, XMLElement* branch) {
    for (XMLNode* up = branch; up; up = up->parent()) {
        if (up == candidate)
            return true;
    }
    return false;
}

} // namespace

// Joins the text of the paragraphs with newlines; a null element gives an empty string. Titles,
// comments and bullet lists are read through this, and _slide later splits bullet text at the same
// newlines.
std::string qx_PPTXML_import::_pptx_wordMLToString(XMLElement* element) {
    std::string text;
    CLArray* paragraphs = element ? element->elementsForName("a:p") : nullptr;
    for (size_t i = 0; paragraphs && i < paragraphs->count(); ++i) {
        auto* paragraph = static_cast<XMLElement*>(paragraphs->objectAtIndex(i));
        // The separator is added only once there is text, so empty paragraphs at the start leave
        // no blank lines while later ones do. The paragraphs "", "A", "", "B" give "A", a blank
        // line, then "B".
        if (!text.empty())
            text += "\n";
        // Line breaks inside a paragraph read as line breaks.
        CLArray* parts = nodes(paragraph, "a:r/a:t | a:br | a:fld/a:t");
        for (size_t j = 0; j < parts->count(); ++j) {
            auto* part = static_cast<XMLNode*>(parts->objectAtIndex(j));
            text += str(part->name()) == "a:br" ? "\n" : str(part->stringValue());
        }
    }
    return text;
}

// The plain form of a text body: each paragraph's whole string value is passed through escaped()
// and the paragraphs are joined by HTML breaks. It is the last resort of _pptx_HTMLDataFromWordML,
// the content of table cells, and the test for whether a shape has text to keep.
std::string qx_PPTXML_import::_pptx_wordMLToHTMLString(XMLElement* element) {
    std::string html;
    CLArray* paragraphs = element ? element->elementsForName("a:p") : nullptr;
    for (size_t i = 0; paragraphs && i < paragraphs->count(); ++i) {
        auto* paragraph = static_cast<XMLElement*>(paragraphs->objectAtIndex(i));
        if (!html.empty())
            html += "<br />";
        html += escaped(str(paragraph->stringValue()));
    }
    return html;
}

const char* qx_PPTXML_import::hyperlinkType(const std::string& url) {
    if (url.starts_with("file:") || url.find(":\\") == 1 || url.starts_with("../"))
        return "file";
    if (url.starts_with("mailto:"))
        return "mail";
    if (url.find("://") != std::string::npos)
        return "web";
    return nullptr;
}

// Lists the slides in the order of the presentation's own slide list, which need not be the order
// of the part names. An entry whose relationship, target or document cannot be found is left out,
// so positions count only the slides that were loaded.
std::vector<qx_PPTXML_import::Slide> qx_PPTXML_import::powerPoint_Slides() {
    std::vector<Slide> slides;
    std::string mainPath;
    if (!_packager->documentAtPath("[Content_Types].xml"))
        CLException::raiseFormat(QXConverterException, "%s", "The file is not a PowerPoint presentation");
    // Presentations, templates and slide shows all keep their slides the same way.
    for (const char* type : {QXcvtContentType_Openxmlformats_Presentationml_PresentationMain, ContentType_Template,
                             ContentType_SlideShow}) {
        // The loop does not stop at the first hit: if several content types have parts, the later
        // type in the list wins, and within one type its last path.
        CLArray* paths = _packager->pathsAtContentType(type);
        if (paths->count())
            mainPath = str(static_cast<CLString*>(paths->lastObject()));
    }
    XMLDocument* presentation = mainPath.empty() ? nullptr : _packager->documentAtPath(mainPath.c_str());
    // A package without a presentation is no presentation, not an empty one.
    if (!presentation)
        CLException::raiseFormat(QXConverterException, "%s", "The file is not a PowerPoint presentation");
    CLArray* ids = nodes(presentation, "/p:presentation/p:sldIdLst/p:sldId/@r:id");
    for (size_t i = 0; i < ids->count(); ++i) {
        const std::string rId = str(static_cast<XMLNode*>(ids->objectAtIndex(i))->stringValue());
        XMLElement* relationship =
            rId.empty() ? nullptr : _packager->relationshipForDocumentWithId(presentation, rId.c_str());
        CLString* target = relationship ? QXOfficeXMLPackager::targetOfRelationship(relationship) : nullptr;
        if (!target)
            continue;
        // Targets are relative to the presentation's folder: "slides/slide1.xml" named by
        // "ppt/presentation.xml" leads to "ppt/slides/slide1.xml".
        const std::string path = resolvePath(folderOf(mainPath), str(target));
        if (XMLDocument* slide = _packager->documentAtPath(path.c_str()))
            slides.push_back({slide, path});
    }
    return slides;
}

// Looks up a relationship of the slide and returns its target as stored, still percent-escaped and
// relative. The external flag is written only when the relationship is found, so callers must set
// it to false beforehand.
CLString* qx_PPTXML_import::_relationshipTarget(XMLDocument* slide, const std::string& rId, bool* external) {
    if (rId.empty())
        return nullptr;
    XMLElement* relationship = _packager->relationshipForDocumentWithId(slide, rId.c_str());
    if (!relationship)
        return nullptr;
    if (external) {
        // A relationship without a target mode counts as internal.
        CLString* mode = QXOfficeXMLPackager::targetModeOfRelationship(relationship);
        *external = mode && mode->lowercaseString()->isEqualToString("external");
    }
    return QXOfficeXMLPackager::targetOfRelationship(relationship);
}

// Returns the bytes of a package part that the slide refers to, or null when the id is unknown,
// the target is external, or the path leads to no regular file.
CLData* qx_PPTXML_import::powerPoint_dataForRelationId(XMLDocument* slide, cl_string rId) {
    bool external = false;
    CLString* target = _relationshipTarget(slide, cvt::text(rId), &external);
    // An outside address is only a name: nothing is read from the disk for it.
    if (!target || external)
        return nullptr;
    CLString* slidePath = _packager->pathForDocument(slide);
    CLFileWrapper* file =
        _packager->fileWrapper()->lookupFileWrapperAtPath(resolvePath(folderOf(str(slidePath)), str(target)).c_str());
    return file && file->isRegularFile() ? file->regularFileContents() : nullptr;
}

// Wraps the bytes behind a relationship as a file named after the last part of its target. The
// shape's name and description travel along as metadata, the description under the key "title".
// Null means there were no bytes to wrap.
CLFileWrapper* qx_PPTXML_import::powerPoint_imageDataForRelationId(XMLDocument* slide, cl_string rId, cl_string name,
                                                                   cl_string description) {
    CLData* data = powerPoint_dataForRelationId(slide, rId);
    if (!data)
        return nullptr;
    // Data was found for this id, so its relationship has a target, and the target can be used
    // below without another null check.
    CLString* target = _relationshipTarget(slide, cvt::text(rId));
    CLFileWrapper* file = CLFileWrapper::alloc()->initRegularFileWithContents(data)->autorelease();
    file->setPreferredFilename(target->lastPathComponent());
    file->setFilename(target->lastPathComponent());
    if (!cvt::isEmpty(name))
        file->metadata()->setObjectForKey(clstr(cvt::text(name)), clstr("name"));
    if (!cvt::isEmpty(description))
        file->metadata()->setObjectForKey(clstr(cvt::text(description)), clstr("title"));
    return file;
}

// Makes HTML from a slide's text body in three attempts: the converter's own WordML conversion,
// then the XSLT stylesheet, then plain paragraphs without formatting. The last one needs neither a
// converter nor a stylesheet, so the caller gets a document in any case.
CLData* qx_PPTXML_import::_pptx_HTMLDataFromWordML(XMLElement* txBody) {
    XMLElement* body = txBody->copyElement()->autorelease();
    // The body is put inside a w:document wrapper because the conversions expect word processing
    // markup. The prefixes used inside the body must be declared on the wrapper, or the text would
    // not parse as a document of its own.
    const std::string wordML =
        std::string("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"") +
        " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"" +
        " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"" + namespaceDeclarations() +
        "><w:body>" + xmlText(body) + "</w:body></w:document>";
    CLData* bytes = CLData::dataWithBytesLength(wordML.data(), wordML.size());
    // Empty output counts as a failure too and leads on to the stylesheet.
    if (CLData* html = _converter->WordML2Html(bytes); html && html->length())
        return html;
    XMLDocument* source = parse(wordML);
    if (CLData* sheet = resource(_converter, QXcvtWord2HTMLXSLTFileName); sheet && source) {
        CLError* error = nullptr;
        XMLDocument* result = source->objectByApplyingXSLTArgumentsError(sheet, nullptr, &error);
        if (result) {

            // The stylesheet's result is accepted only when its root is html with exactly one
            // body; anything else falls through to the plain form.
            XMLElement* root = result->rootElement();
            if (root && str(root->name()->lowercaseString()) == "html" && root->elementsForName("body")->count() == 1)
                return result->XMLData();
        }
    }
    return htmlDocument(_pptx_wordMLToHTMLString(txBody));
}

// Compares node addresses, not content. It therefore relies on separate XPath queries over one
// slide returning the same object for the same node.
bool qx_PPTXML_import::_isHandled(XMLNode* shape) const {
    return std::find(_handled.begin(), _handled.end(), shape) != _handled.end();
}

// Runs the whole import. The order matters: all slides first, then the bullet lists, which move
// branches, then connections and numbering, and the commit at the end.
void qx_PPTXML_import::perform() {
    cvt::PoolScope pool;
    _bullets = _converter->propertyInt("powerpoint-bullets-branches", 0) != 0;
    CL_PARAMETER_ASSERT(!cvt::isEmpty(_converter->propertyString(qxcvt::OutputFilePath)), "basepath");
    _outputResources = _converter->propertyString(qxcvt::OutputResourcesFilePath);
    if (_outputResources && !_outputResources->isAbsolutePath())
        _outputResources =
            clstr(str(CLFileManager::defaultManager()->currentDirectoryPath()) + "/" + str(_outputResources));
    _document->setDocumentUID(CLString::bracketedUUID());
    CLArray* roots = _document->rootBranches();
    // A root that the document already has is reused; otherwise _root stays null until the first
    // slide creates it.
    _root = roots->count() ? static_cast<XMLElement*>(roots->lastObject()) : nullptr;

    std::vector<Slide> slides = powerPoint_Slides();
    for (size_t i = 0; i < slides.size(); ++i)
        _slide(slides[i], i);

    // This has to wait for all slides, since a bullet may name a slide that comes later. It also
    // has to precede the numbering step, because bullet lines are compared with the titles as the
    // slides gave them, number prefixes included.
    _arrangeBulletLists();
    for (const PendingConnection& connection : _connections) {
        auto found = _branchesBySlide.find(connection.target);
        // A jump to a slide that produced no branch, such as the skipped map slide, is dropped.
        if (found == _branchesBySlide.end())
            continue;
        const std::string title = lastString(connection.paragraph, "a:r/a:t");
        qx_branch(connection.branch)
            .addConnection(title.c_str(),
                           CLString::stringWithFormat("branch:%s", cvt::text(qx_branch(found->second).uid())));
    }
    // Set only when the first imported slide carried the numbering marker. The prefixes are
    // removed from the titles once the document has its numbering and the branches are in their
    // final places.
    if (_numberingFound) {
        _document->setNumbering(_numbering);
        _document->setNumberingStartLevel(_startLevel);
        CLArray* all = _document->rootBranches();
        for (size_t i = 0; i < all->count(); ++i)
            fixNumberingTitle(qx_branch(static_cast<XMLElement*>(all->objectAtIndex(i))));
    }
    _document->commitAllDocuments();
}

// Rebuilds the hierarchy from the bullets: a branch directly below the root whose title equals a
// bullet line moves below the slide with that bullet. With root A listing B, and B listing C, B
// stays where it is and C moves from A to B. Lines that match no title change nothing.
void qx_PPTXML_import::_arrangeBulletLists() {
    for (const auto& [lines, parentElement] : _bulletLists) {
        CL_PARAMETER_ASSERT(_root, "parentBranch");
        qx_branch parent(parentElement);
        for (const std::string& line : lines) {
            // The children are fetched anew for each line, because the previous line may have
            // moved one away. A branch that was moved is no longer found here, so the first list
            // naming it keeps it. When titles repeat, the next branch of that title is free for
            // the next line.
            CLArray* children = qx_branch(_root).subbranches();
            XMLElement* match = nullptr;
            for (size_t i = 0; i < children->count() && !match; ++i) {
                auto* child = static_cast<XMLElement*>(children->objectAtIndex(i));
                if (str(qx_branch(child).title()) == line)
                    match = child;
            }
            // A line naming the list's own slide or one above it would make the tree a cycle: it stays.
            if (!match || match == parentElement || match->parent() == parentElement ||
                isAncestor(match, parentElement))
                continue;
            // The extra reference keeps the element alive between leaving its old parent and
            // joining the new one.
            match->retain();
            match->detach();
            parent.addBranch(match);
            match->release();
            // relevel counts from the moved branch's own level, so it has to run after addBranch
            // has placed the branch.
            relevel(qx_branch(match));
        }
    }
}

// Imports one slide as a branch. Each pass claims the shapes it understands with _handle, and the
// final pass makes notes of the remaining text shapes. A new kind of shape must therefore be
// claimed before that final pass, or its text will also appear as a note.
void qx_PPTXML_import::_slide(const Slide& slide, size_t position) {
    XMLDocument* doc = slide.document;
    // The slide with this name adds no branch, and because the check comes before _rootTaken is
    // set, the next slide can still become the root.
    if (lastString(doc, "//p:cSld/@name") == "_QX_mindmap_")
        return;
    _handled.clear();

    bool failed = false;
    auto* shape = static_cast<XMLElement*>(
        last(doc, "//p:spTree/p:sp[p:nvSpPr/p:nvPr/p:ph/@type='title' or p:nvSpPr/p:nvPr/p:ph/@type='ctrTitle'][1]",
             &failed));
    // Without a title placeholder, the first shape with a text body serves as the title. This is
    // not tried when the first query itself failed.
    if (!shape && !failed)
        shape = static_cast<XMLElement*>(last(doc, "//p:spTree/p:sp[p:txBody][1]", &failed));
    std::string title;
    if (shape) {
        // Claimed so that the title is not repeated as a bullet list or a note.
        _handle(shape);
        CLArray* bodies = shape->elementsForName("p:txBody");
        title = bodies->count() ? _pptx_wordMLToString(static_cast<XMLElement*>(bodies->lastObject())) : "";
    }
    if (failed || title.empty())
        title = str(CLString::stringWithFormat("Slide %d", static_cast<int>(position)));

    XMLElement* branchElement = nullptr;
    // The first slide that gets this far supplies the root's title; all later slides are added as
    // its children and only move deeper in _arrangeBulletLists.
    if (!_rootTaken) {
        _rootTaken = true;
        const std::string marker = lastString(doc, "//p:cSld/p:spTree/p:nvGrpSpPr/p:cNvPr/@name");
        QXOfficeBookmark bookmark(marker.c_str());
        // The marker is followed by two integers, the numbering and then the start level, so the
        // two nextInt calls must keep this order.
        if (bookmark.skipPrefix("QX_ZV3NUMBERING")) {
            _numberingFound = true;
            _numbering = bookmark.nextInt();
            _startLevel = bookmark.nextInt();
        }
        if (!_root)
            _root = _document->addRootBranchWithTitle(title.c_str());
        qx_branch(_root).setTitle(title.c_str());
        branchElement = _root;
    } else {
        branchElement = qx_branch(_root).addBranchWithTitle(title.c_str());
    }
    qx_branch branch(branchElement);
    // Keyed by the bare file name, "slide3.xml" for "ppt/slides/slide3.xml", because jump targets
    // are reduced to their last path component in the same way.
    _branchesBySlide[lastComponent(slide.path)] = branchElement;

    if (_bullets) {
        CLArray* shapes = nodes(doc, "//p:sp[p:nvSpPr/p:cNvPr/@name = '_QX_BulletList_']");
        // A slide this program wrote has a marked list or none; its other text is notes.
        const std::string slideName = lastString(doc, "//p:cSld/@name");
        const bool written = slideName.size() > 2 && slideName.starts_with("{{") && slideName.ends_with("}}");
        // For other slides a list is recognised by its form: a list style together with run
        // properties or one of the listed bullet settings.
        if (!shapes->count() && !written)
            shapes = nodes(doc, "//p:sp[p:txBody/a:lstStyle and ( p:txBody/a:p/a:r/a:rPr or p:txBody/a:p/a:pPr/a:buClr "
                                "or p:txBody/a:p/a:pPr/a:buNone or p:txBody/a:p/a:pPr/a:buFontTx )]");
        // The search by form can also match the shape already used as the title, so claimed shapes
        // are filtered out first.
        CLMutableArray* lists = CLMutableArray::arrayWithCapacity(shapes->count());
        for (size_t i = 0; i < shapes->count(); ++i) {
            auto* candidate = static_cast<XMLNode*>(shapes->objectAtIndex(i));
            if (!_isHandled(candidate))
                lists->addObject(candidate);
        }
        shapes = lists;
        for (size_t i = 0; i < shapes->count(); ++i)
            _handle(static_cast<XMLNode*>(shapes->objectAtIndex(i)));
        // Every list shape in reading order (the shape tree's), so both columns of a two-column slide count.
        std::vector<std::string> lines;
        for (size_t i = 0; i < shapes->count(); ++i) {
            auto* body = static_cast<XMLElement*>(last(static_cast<XMLNode*>(shapes->objectAtIndex(i)), "p:txBody"));
            const std::string text = _pptx_wordMLToString(body);
            size_t start = 0;
            // Splits at newlines and keeps empty lines. "A\n" has size 2: the first round takes
            // "A" and sets start to 2, which still passes the test and yields an empty line, and
            // start 3 ends the loop.
            while (!text.empty() && start <= text.size()) {
                size_t end = text.find('\n', start);
                if (end == std::string::npos)
                    end = text.size();
                lines.push_back(text.substr(start, end - start));
                start = end + 1;
            }
        }
        // The branch is stored with its lines, since the slides they name may not have been
        // imported yet.
        if (!lines.empty())
            _bulletLists.emplace_back(lines, branchElement);
    }

    if (auto* picture = static_cast<XMLElement*>(last(doc, "//p:pic[starts-with(p:nvPicPr/p:cNvPr/@name, '_QX_') and "
                                                           "contains(p:nvPicPr/p:cNvPr/@name, '_branch_')]"))) {
        _handle(picture);
        const std::string name = pptAttribute(picture, "p:nvPicPr/p:cNvPr/@name");
        bool hasDescription = false;
        const std::string description = lastString(picture, "p:nvPicPr/p:cNvPr/@descr", &hasDescription);
        // Null when the picture is linked from outside or its part is absent; the branch then
        // simply gets no picture.
        CLFileWrapper* file = powerPoint_imageDataForRelationId(
            doc, pptAttribute(picture, "p:blipFill/a:blip/@r:embed").c_str(), name.c_str(), description.c_str());
        if (file) {
            XMLElement* reference = branch.setPictureTitlePackage(file, name.c_str(), _document);
            // The picture is added under its shape name, and a description that is present and not
            // empty then replaces that as the title.
            if (reference && hasDescription && !description.empty())
                qx_reference(reference).setTitle(description.c_str());
        }
    }

    CLArray* floating = nodes(doc, "//p:pic[starts-with(p:nvPicPr/p:cNvPr/@name, '_QX_') and "
                                   "contains(p:nvPicPr/p:cNvPr/@name, '_floating_')]");
    for (size_t i = 0; i < floating->count(); ++i) {
        auto* picture = static_cast<XMLElement*>(floating->objectAtIndex(i));
        _handle(picture);
        std::string name = pptAttribute(picture, "p:nvPicPr/p:cNvPr/@name");
        CLFileWrapper* file =
            powerPoint_imageDataForRelationId(doc, pptAttribute(picture, "p:blipFill/a:blip/@r:embed").c_str(),
                                              name.c_str(), pptAttribute(picture, "p:nvPicPr/p:cNvPr/@descr").c_str());
        if (name.empty())
            name = "floating picture";
        // A floating picture belongs to the document rather than to the branch, so it is added
        // there first and then connected to this slide's branch.
        if (XMLElement* item = file ? _document->addFloatingPictureWithTitleFile(name.c_str(), file) : nullptr)
            qx_reference(item).connectToBranch(branchElement);
    }

    CLArray* comments = nodes(doc, "//p:sp[starts-with(p:nvSpPr/p:cNvPr/@name, '_QX_') and "
                                   "contains(p:nvSpPr/p:cNvPr/@name, '_Comment_')]");
    for (size_t i = 0; i < comments->count(); ++i) {
        auto* comment = static_cast<XMLElement*>(comments->objectAtIndex(i));
        // Claimed before the text is looked at, so an empty comment shape is settled here as well.
        _handle(comment);
        CLArray* bodies = comment->elementsForName("p:txBody");
        const std::string text =
            bodies->count() ? _pptx_wordMLToString(static_cast<XMLElement*>(bodies->lastObject())) : "";
        if (!text.empty())
            qx_reference(_document->addFloatingComment(text.c_str())).connectToBranch(branchElement);
    }

    const std::string jump = std::string("ppaction://hlinksldjump");
    CLArray* boxes = nodes(doc, "//p:sp[p:nvSpPr/p:cNvPr/@name = '_QX_LinkTextBox_' and "
                                "p:txBody/a:p/a:r/a:rPr/a:hlinkClick/@action = '" +
                                    jump + "']");
    for (size_t i = 0; i < boxes->count(); ++i) {
        auto* box = static_cast<XMLNode*>(boxes->objectAtIndex(i));
        _handle(box);
        CLArray* paragraphs = nodes(box, "p:txBody/a:p[a:r/a:rPr/a:hlinkClick/@action = '" + jump + "']");
        for (size_t j = 0; j < paragraphs->count(); ++j) {
            auto* paragraph = static_cast<XMLElement*>(paragraphs->objectAtIndex(j));
            CLString* target = _relationshipTarget(doc, pptAttribute(paragraph, "a:r/a:rPr/a:hlinkClick/@r:id"));
            // Only the file name of the target slide is kept; perform() looks up its branch once
            // all slides are in.
            if (target)
                _connections.push_back({paragraph, str(target->lastPathComponent()), branchElement});
        }
    }

    // Links that are no jumps are attachments, also where they share a box with jumps.
    CLArray* linkBoxes = nodes(doc, "//p:sp[p:nvSpPr/p:cNvPr/@name = '_QX_LinkTextBox_']");
    for (size_t i = 0; i < linkBoxes->count(); ++i) {
        // In XPath, not(... = jump) holds only if no run in the paragraph has the jump action. A
        // paragraph with even one jump run thus belongs to the connections above and is not also
        // made an attachment.
        CLArray* paragraphs = nodes(
            static_cast<XMLNode*>(linkBoxes->objectAtIndex(i)),
            "p:txBody/a:p[a:r/a:rPr/a:hlinkClick/@r:id and not(a:r/a:rPr/a:hlinkClick/@action = '" + jump + "')]");
        for (size_t j = 0; j < paragraphs->count(); ++j) {
            auto* paragraph = static_cast<XMLElement*>(paragraphs->objectAtIndex(j));
            // Only the paragraph is claimed here, not its box; the final pass leaves out link
            // boxes by their name instead.
            _handle(paragraph);
            const std::string url =
                decoded(_relationshipTarget(doc, pptAttribute(paragraph, "a:r/a:rPr/a:hlinkClick/@r:id")));
            if (url.empty())
                continue;
            branch.addAttachment(lastString(paragraph, "a:r/a:t").c_str(), url.c_str(), hyperlinkType(url));
        }
    }

    // Marked attachments come first, followed by pictures whose names lack the program's prefix.
    // Other prefixed pictures, such as branch and floating ones, have their own passes above.
    CLMutableArray* media =
        CLMutableArray::arrayWithArray(nodes(doc, "//p:pic[p:nvPicPr/p:cNvPr/@name = '_QX_Attachment']"));
    CLArray* wild = nodes(doc, "//p:pic[not(p:nvPicPr/p:cNvPr/@name = '_QX_Attachment') and "
                               "not(starts-with(p:nvPicPr/p:cNvPr/@name, '_QX_'))]");
    for (size_t i = 0; i < wild->count(); ++i)
        media->addObject(wild->objectAtIndex(i));
    for (size_t i = 0; i < media->count(); ++i) {
        auto* picture = static_cast<XMLElement*>(media->objectAtIndex(i));
        _handle(picture);
        _mediaAttachment(doc, picture, branch);
    }

    CLArray* buttons = nodes(doc, "//p:sp[starts-with(p:nvSpPr/p:cNvPr/@name, '_QX_Button') and "
                                  "not(p:txBody/a:p/a:r/a:rPr/a:hlinkClick/@action = '" +
                                      jump + "')]");
    for (size_t i = 0; i < buttons->count(); ++i) {
        auto* button = static_cast<XMLElement*>(buttons->objectAtIndex(i));
        _handle(button);
        // A button's link sits on the shape's own properties, not on its text runs as in the link
        // boxes; the text only supplies the title.
        const std::string url =
            decoded(_relationshipTarget(doc, pptAttribute(button, "p:nvSpPr/p:cNvPr/a:hlinkClick/@r:id")));
        if (url.empty())
            continue;
        XMLElement* attachment =
            branch.addAttachment(lastString(button, "p:txBody/a:p/a:r/a:t").c_str(), url.c_str(), hyperlinkType(url));
        if (attachment)
            qx_reference(attachment).setIsButton(true);
    }

    // This pass must stay last among those over the shapes, because it takes whatever is still
    // unclaimed. Text shapes and tables become notes, other frames are reported, and pictures are
    // passed over.
    CLArray* shapes = nodes(doc, "//p:sp | //p:pic | //p:graphicFrame");
    for (size_t i = 0; i < shapes->count(); ++i) {
        auto* candidate = static_cast<XMLElement*>(shapes->objectAtIndex(i));
        if (!_isHandled(candidate) && str(candidate->name()) == "p:graphicFrame") {
            if (nodes(candidate, "a:graphic/a:graphicData/a:tbl")->count())
                _tableNote(candidate, branch);
            else
                _ignoredFrame(candidate, position);
            continue;
        }
        if (_isHandled(candidate) || str(candidate->name()) != "p:sp" ||
            pptAttribute(candidate, "p:nvSpPr/p:cNvPr/@name") == "_QX_LinkTextBox_")
            continue;
        CLArray* bodies = candidate->elementsForName("p:txBody");
        auto* body = bodies->count() ? static_cast<XMLElement*>(bodies->lastObject()) : nullptr;
        // The plain form is used as a cheap test, so a shape without text does not produce an
        // empty note.
        if (!body || _isHandled(body) || _pptx_wordMLToHTMLString(body).empty())
            continue;
        _addHTMLNote(_pptx_HTMLDataFromWordML(body), branch);
    }

    _comment(slide, branch);
}

// The kind is read from the uri of the graphic data: one containing "/chart" is a chart, one
// containing "/diagram" a diagram, and the rest are called objects.
void qx_PPTXML_import::_ignoredFrame(XMLElement* frame, size_t position) {
    // A chart, a diagram or an embedded object has no place in a map: it is named, with its slide, as left out.
    const std::string uri = pptAttribute(frame, "a:graphic/a:graphicData/@uri");
    const std::string name = pptAttribute(frame, "p:nvGraphicFramePr/p:cNvPr/@name");
    // Positions count from 0 and the warnings from 1, so position 0 is reported as slide 1.
    const int slide = static_cast<int>(position) + 1;
    if (uri.find("/chart") != std::string::npos)
        _converter->addWarning("p: ignored chart '%s' on slide %d", name.c_str(), slide);
    else if (uri.find("/diagram") != std::string::npos)
        _converter->addWarning("p: ignored diagram '%s' on slide %d", name.c_str(), slide);
    else
        _converter->addWarning("p: ignored object '%s' on slide %d", name.c_str(), slide);
}

void qx_PPTXML_import::_tableNote(XMLElement* frame, qx_branch branch) {
    // A table's cells become an HTML table note, each cell's paragraphs kept apart.
    CLArray* rows = nodes(frame, "a:graphic/a:graphicData/a:tbl/a:tr");
    std::string html;
    // Tracks whether any cell had text. Empty cells still get their place in the row, so the
    // columns stay aligned, but a table of nothing but empty cells makes no note.
    bool text = false;
    for (size_t r = 0; rows && r < rows->count(); ++r) {
        auto* row = static_cast<XMLElement*>(rows->objectAtIndex(r));
        html += "<tr>";
        CLArray* cells = row->elementsForName("a:tc");
        for (size_t c = 0; cells && c < cells->count(); ++c) {
            auto* cell = static_cast<XMLElement*>(cells->objectAtIndex(c));
            CLArray* bodies = cell->elementsForName("a:txBody");
            std::string content =
                bodies->count() ? _pptx_wordMLToHTMLString(static_cast<XMLElement*>(bodies->lastObject())) : "";
            text = text || !content.empty();
            html += "<td>" + content + "</td>";
        }
        html += "</tr>";
    }
    if (!text)
        return;
    _addHTMLNote(htmlDocument("<table>" + html + "</table>"), branch);
}

// The document creates the note from the HTML file and the branch then refers to it; if no note
// was created, the branch is left unchanged.
void qx_PPTXML_import::_addHTMLNote(CLData* html, qx_branch branch) {
    CLFileWrapper* file = CLFileWrapper::alloc()->initRegularFileWithContents(html)->autorelease();
    if (XMLElement* note = _document->addTextNoteTitleFileWrapper("textnote", file, true))
        branch.addTextNote(note);
}

// Adds a picture or video to the branch in one of three ways: stored inside the document, written
// to the resources folder and linked, or linked by its address alone.
void qx_PPTXML_import::_mediaAttachment(XMLDocument* slide, XMLElement* picture, qx_branch branch) {
    const std::string name = pptAttribute(picture, "p:nvPicPr/p:cNvPr/@name");
    const std::string description = pptAttribute(picture, "p:nvPicPr/p:cNvPr/@descr");
    // Marked attachments all share one name, so their description tells them apart. For other
    // pictures the shape's name is the title.
    std::string title = name == "_QX_Attachment" && !description.empty() ? description : name;
    if (name.empty())
        title = "attacment";
    // For a video the linked file is what matters, and the embedded image serves only when there
    // is no video link.
    std::string rId = pptAttribute(picture, "p:nvPicPr/p:nvPr/a:videoFile/@r:link");
    if (rId.empty())
        rId = pptAttribute(picture, "p:blipFill/a:blip/@r:embed");
    bool external = false;
    const std::string target = decoded(_relationshipTarget(slide, rId, &external));
    // Bytes are read only for internal targets that climb out of the slide's folder, such as
    // "../media/image1.png". For the others bytes stays null and the target itself becomes the
    // address.
    CLData* bytes = !external && target.starts_with("../") ? powerPoint_dataForRelationId(slide, rId.c_str()) : nullptr;
    std::string url = target;
    if (bytes) {
        const std::string fileName = lastComponent(target);
        // Without a resources folder the bytes go into the document itself, and no address is
        // needed.
        if (!_outputResources) {
            CLFileWrapper* file = CLFileWrapper::alloc()->initRegularFileWithContents(bytes)->autorelease();
            file->setPreferredFilename(fileName.c_str());
            branch.addAttachmentFile(title.c_str(), file, _document);
            return;
        }
        const std::string path = availablePath(str(_outputResources), fileName);
        // The address is changed only after the file was written; if writing fails, it remains the
        // relationship's target.
        if (bytes->writeToFileAtomically(path.c_str(), true))
            url = "file://" + path;
    }
    branch.addAttachment(title.c_str(), url.empty() ? nullptr : url.c_str(), hyperlinkType(url));
}

// Takes the speaker notes as the branch's comment. A slide without notes, or with empty ones,
// leaves the comment untouched.
void qx_PPTXML_import::_comment(const Slide& slide, qx_branch branch) {
    // The notes page is the one the slide's own relationship names.
    XMLDocument* notes = nullptr;
    // Notes are optional, so a failed lookup counts as having none and does not abort the import
    // of the presentation.
    try {
        CLArray* relationships = _packager->relationshipForDocumentWithType(slide.document, "notesSlide");
        CLString* target =
            relationships
                ? QXOfficeXMLPackager::targetOfRelationship(static_cast<XMLElement*>(relationships->lastObject()))
                : nullptr;
        // The target is relative to the slide: "../notesSlides/notesSlide1.xml" seen from
        // "ppt/slides" is "ppt/notesSlides/notesSlide1.xml".
        if (target)
            notes = _packager->documentAtPath(resolvePath(folderOf(slide.path), str(target)).c_str());
    } catch (const std::exception&) {
        notes = nullptr;
    }
    if (!notes)
        return;
    // Only the body placeholder is read, which keeps slide numbers, headers and other placeholders
    // of the notes page out of the comment. If there is none, the text comes out empty.
    auto* body = static_cast<XMLElement*>(
        last(notes, "/p:notes/p:cSld/p:spTree/p:sp[p:nvSpPr/p:nvPr/p:ph/@type='body'][1]/p:txBody"));
    const std::string text = _pptx_wordMLToString(body);
    if (!text.empty())
        branch.setComment(text.c_str());
}

// Removes the number that a title repeats from the document's numbering, for this branch and
// everything below it, since the map would otherwise show it twice.
void qx_PPTXML_import::fixNumberingTitle(qx_branch branch) {
    CLString* prefix = branchNumberingString(_document, branch);
    const std::string title = str(branch.title());
    const std::string text = str(prefix);
    // The prefix and one separating character are cut: with prefix "1.2", the title "1.2 Goals"
    // has 9 characters, more than 3 + 1, and becomes "Goals". A title that is only "1.2" or "1.2 "
    // fails the length test and stays, so no title ends up empty.
    if (!text.empty() && title.starts_with(text) && title.size() > text.size() + 1)
        branch.setTitle(title.substr(text.size() + 1).c_str());
    CLArray* children = branch.subbranches();
    for (size_t i = 0; i < children->count(); ++i)
        fixNumberingTitle(qx_branch(static_cast<XMLElement*>(children->objectAtIndex(i))));
}
