/*
 * Adds the extra content of a branch to its slide: a grid of note, button and floating comment
 * shapes, and a text box of links. _footerGrid collects its shapes first and then puts them in
 * place of a marker element of the slide template. _linkBox fills a box with one paragraph per
 * usable link or connection and adds it if at least one was made. The grid position and the
 * placeholder index are running counters shared by the kinds of shapes, so the order notes,
 * buttons, comments determines where each one lands.
 */
#include "converter/office/qx_PPTXML_export.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/office/QXPPTXMLPackager.h"
#include "converter/office/QXPPTXMLSupport.h"
#include "converter/qx_reference.h"
#include "converter/qx_style.h"
#include "core/CLArray.h"
#include "core/CLAttributedString.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLRTFUtility.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cmath>
#include <vector>

using namespace pptx;

namespace {

// Grid cells of notes, buttons and floating comments: three columns of 12.708 cm, rows as tall as the
// shapes so that no two rows overlap.
constexpr float CentimetresToEMU(float centimetres) {
    // An inch has 2.54 cm and 914400 EMU, here written as 96 pixels of 9525 EMU. A column step of
    // 12.708 cm gives about 4574880 EMU, the width of a shape, so neighbours touch without
    // overlapping.
    return ((centimetres / 2.54f) * 96) * 9525;
}
constexpr float ShapeWidth = 4574880.5f;
constexpr float ShapeHeight = 648000.0f;

// Hands out cells from left to right and top to bottom. Column and row say where the next shape
// goes; baseY is the top of row 0 and may be changed before the first shape is placed.
struct Grid {
    float column = 0, row = 0, baseY = 0;

    void place(XMLElement* shape) {
        const float x = CentimetresToEMU(static_cast<float>(static_cast<int>(column)) * 12.708f);
        const float y = static_cast<float>(static_cast<int>(row)) * ShapeHeight + baseY;
        // The counters move on after x and y are computed. The third shape is placed at column 2
        // and then starts a new row, so the fourth lands at x = 0 and y = baseY + 648000.
        column += 1;
        if (column > 2)
            row += 1;
        // A null shape is ignored by this call, but its cell is used up all the same.
        qx_PPTXML_export::setPowerPoint_ShapeRect(shape, {x, y, ShapeWidth, ShapeHeight});
        if (column > 2)
            column = 0;
    }
};

// The body placeholder index of the next text shape of a slide.
struct PlaceholderIndex {
    bool firstTaken, media;

    // Starting with both flags false, the calls return 1, 2, 3 and then 3 again. With firstTaken
    // set the sequence starts at 2, and with media set as well it is 3 from the start.
    uint32_t next() {
        if (!firstTaken) {
            firstTaken = true;
            return 1;
        }
        const uint32_t index = media ? 3 : 2;
        media = true;
        return index;
    }
};

} // namespace

// Precondition: the slide still contains the slideFooterPlaceholder element in its shape tree. Its
// parent receives the shapes and the marker is removed at the end, so this has to run after the
// footer position is known and once for each marker.
void qx_PPTXML_export::_footerGrid(XMLDocument* slide, qx_branch branch, bool media, pptx_rect footer) {
    XMLNode* marker = last(slide, "p:cSld/p:spTree/slideFooterPlaceholder");
    Grid grid;
    grid.baseY = footer.y;
    // Sub-branches occupy the first body placeholder and media the second, so the extra shapes
    // start after them.
    PlaceholderIndex index{branch.subbranches()->count() > 0, media};
    std::vector<XMLElement*> shapes;

    CLArray* notes = branch.textNotes();
    if (option("powerpoint-branch-textnotes") && notes->count()) {
        for (size_t i = 0; i < notes->count(); ++i) {
            qx_reference note(static_cast<XMLElement*>(notes->objectAtIndex(i)));
            if (!note.includeInExport())
                continue;
            CLObject* text = nullptr;
            // Other targets than "local:" leave text null and give no warning; a warning is for a
            // local note whose text could not be read.
            if (str(note.target()).starts_with("local:")) {
                text = _converter->noteText(_document->fileWrapper(), note.target());
                if (!text)
                    _converter->addWarning("p: could not convert text note from branch '%s'",
                                           cvt::text(branch.title()));
            }
            // The index is taken before the text is checked, so a note without text still uses up
            // its number, though not a grid cell.
            const uint32_t placeholder = index.next();
            if (!text)
                continue;
            // No document is passed, so links inside the note text get no relationship and are
            // written as plain text.
            XMLElement* shape = textShapeWithString(text, "Branch notes", "body", placeholder, nullptr);
            if (!shape)
                continue;
            // A single note that gets the first body placeholder moves up to where the layout has
            // its body, or to a third of the footer height if there is none: 5400000 becomes
            // 1800000. Since baseY is shared, buttons and comments that follow move up too. The
            // count includes notes excluded from export.
            if (placeholder == 1 && notes->count() == 1) {
                XMLDocument* layout = powerPoint_SlideLayoutForDocument(slide);
                XMLElement* body = layout ? powerPoint_SlideLayoutShapeByType(layout, "body", 1) : nullptr;
                grid.baseY = body ? powerPoint_ShapeRect(body).y : grid.baseY / 3;
            }
            grid.place(shape);
            shapes.push_back(shape);
        }
    }

    CLArray* attachments = branch.attachments();
    for (size_t i = 0; i < attachments->count(); ++i) {
        qx_reference reference(static_cast<XMLElement*>(attachments->objectAtIndex(i)));
        if (!reference.isButton() || !reference.includeInExport())
            continue;
        std::string target = str(reference.target());
        if (target.starts_with("file:") && !target.starts_with("file://"))
            target = "file://" + target.substr(5);
        // A button without a target is not created, which also avoids a relationship that points
        // nowhere. It still takes a grid cell.
        XMLElement* shape =
            target.empty() ? nullptr : powerPoint_createButtonShape(slide, target.c_str(), reference.title());
        grid.place(shape);
        if (shape)
            shapes.push_back(shape);
    }

    if (option("powerpoint-branch-floatingcomments")) {
        CLArray* comments = branch.floatingComments();
        for (size_t i = 0; i < comments->count(); ++i) {
            qx_reference comment(static_cast<XMLElement*>(comments->objectAtIndex(i)));
            XMLElement* styleElement =
                cvt::isEmpty(comment.uid()) ? nullptr : _document->styleNodeForUID(comment.uid());
            qx_style style(styleElement);
            const qx_point offset = style.floatingTargetOffset();
            const double width = style.floatingFrameWidth();
            // The shape name carries the comment's uid, offset and width as whole numbers. An
            // offset of (12.4, -3.6) and a width of 200 end in "_Comment_12_-4_200_10".
            CLString* name = CLString::stringWithFormat(
                "_QX_%s_Comment_%d_%d_%d_%d", cvt::text(comment.uid()), static_cast<int>(std::lrintf(offset.x)),
                static_cast<int>(std::lrintf(offset.y)), static_cast<int>(std::lrintf(width)), 10);
            XMLElement* shape = textShapeWithString(comment.title(), name, "body", index.next(), nullptr);
            grid.place(shape);
            if (shape)
                shapes.push_back(shape);
        }
    }

    auto* parent = static_cast<XMLElement*>(marker->parent());
    // The position is read before inserting. Each shape goes in front of the marker at position +
    // i, which keeps the collected order; the marker moves along behind them and is detached last.
    long position = cvt::elementIndex(parent, static_cast<XMLElement*>(marker));
    for (size_t i = 0; i < shapes.size(); ++i)
        parent->insertChildAtIndex(shapes[i], static_cast<uint64_t>(position + static_cast<long>(i)));
    marker->detach();
}

// Builds the box before it knows whether there is anything to show. The template may already
// contain paragraphs, so the child count before and after decides whether the box is added.
void qx_PPTXML_export::_linkBox(XMLDocument* slide, qx_branch branch, CLArray* links) {
    XMLElement* box = powerPoint_createHyperlinkTextBox(slide);
    XMLElement* body = box ? box->firstElementForName("p:txBody") : nullptr;
    if (!body)
        return;
    const uint64_t before = body->childCount();
    for (size_t i = 0; i < links->count(); ++i) {
        auto* element = static_cast<XMLElement*>(links->objectAtIndex(i));
        qx_reference reference(element);
        if (!reference.includeInExport())
            continue;
        // This can do more than form an address: for embedded resources it copies a file to the
        // output folder. Excluded references are therefore filtered out before the call.
        CLString* url = hyperlinkWithReferenceNode(element);
        if (!url)
            continue;
        if (XMLElement* paragraph =
                powerPoint_createHyperlinkParagraphWithTarget(slide, reference.title(), url, reference.subtype()))
            body->addChild(paragraph);
    }
    if (option("powerpoint-branch-connections")) {
        CLArray* connections = branch.connections();
        for (size_t i = 0; i < connections->count(); ++i) {
            qx_reference connection(static_cast<XMLElement*>(connections->objectAtIndex(i)));
            const std::string target = str(connection.target());
            if (!connection.includeInExport() || !target.starts_with("branch:"))
                continue;
            // branchForId gets the bare id without "branch:", while slideNumberWithId further down
            // gets the whole target.
            XMLElement* other = _document->branchForId(target.substr(7).c_str());
            if (!other || !qx_branch(other).includeInExport())
                continue;
            XMLElement* paragraph = nullptr;
            // A related link takes precedence over the jump to the branch's slide. If it yields no
            // address, there is no fallback to the slide and the warning below is given.
            if (XMLElement* related = connection.relatedLink()) {
                if (CLString* url = hyperlinkWithReferenceNode(related))
                    paragraph = powerPoint_createHyperlinkParagraphWithTarget(slide, connection.title(), url,
                                                                              qx_reference(related).subtype());
            } else {
                // A branch without a slide of its own gets no jump to a part that does not exist.
                const int number = slideNumberWithId(target.c_str());
                CLString* own = qx_node::childText(connection.obj(), "title");
                if (!own)
                    own = connection.obj()->stringValueForAttributeName("title");
                // The connection's own title, from a child element or else an attribute, wins; an
                // empty or absent one is replaced by the title of the target branch.
                CLString* title = cvt::isEmpty(own) ? qx_branch(other).title() : own;
                if (number > 0)
                    paragraph = powerPoint_createInternalHyperlinkParagraphWithTarget(
                        slide, CLString::stringWithFormat("slide%d.xml", number), title);
            }
            if (paragraph)
                body->addChild(paragraph);
            else
                _converter->addWarning("Branch Connection target %s not found ", cvt::text(connection.title()));
        }
    }
    if (body->childCount() > before)
        powerPoint_addShape(slide, box);
}
