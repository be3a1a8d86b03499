/*
 * Finds and creates the style elements of a document, which live in separate XML parts, one per
 * slot. A lookup goes from slot name to the part cached in _styles, then to an element below its
 * root: a level element such as "canvas", or a "style" whose ref holds a uid. Lookups that do not
 * create see just the parts already cached, so preloadStyles has to run before them. The numbering
 * settings sit on the style in "document.styles" whose ref is the document's own uid.
 */
#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/qx_style.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstdio>
#include <cstring>

namespace {

// A slot, the parts it is read from (the application's name first, then an older one) and the part
// a creating lookup makes. The two right-to-left layouts use the application's part names, so their
// styles survive a conversion.
struct Slot {
    // The name callers pass, matched exactly.
    const char* name;
    // Tried in order; null fills the second place when there is no older name.
    const char* parts[2];
    // Used only when none of the parts could be read.
    const char* created;
};

// In preloading order.
const Slot slots[] = {
    {"document.styles", {"document.styles.xml", nullptr}, "document.styles.xml"},
    {"shared.styles", {"shared.styles.xml", nullptr}, "shared.styles.xml"},
    {"mindmap.styles", {"mindmap.styles.xml", nullptr}, "mindmap.styles.xml"},
    {"topdown.styles", {"topdown.styles.xml", nullptr}, "topdown.styles.xml"},
    {"leftright.styles", {"leftright.styles.xml", "right.styles.xml"}, "leftright.styles.xml"},
    {"topdownright.styles", {"topdownright.styles.xml", nullptr}, "topdownright.styles.xml"},
    {"rightleft.style", {"rightleft.styles.xml", "left.styles.xml"}, "rightleft.styles.xml"},
    {"timeline.styles", {"timeline.styles.xml", nullptr}, "timeline.styles.xml"},
    {"outline.styles", {"outline.styles.xml", nullptr}, "outline.styles.xml"},
    {"gantt.styles", {"gantt.styles.xml", nullptr}, "gantt.styles.xml"},
};

// The contents of a newly created part. The empty level elements are there from the start, so a
// level lookup finds "canvas" or "mainbranch" without adding it.
const char Skeleton[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<styles version=\"1\" revision=\"1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xsi:noNamespaceSchemaLocation=\"styles.xsd\"><canvas/><rootbranch/><mainbranch/><subbranch/>"
                        "<subsubbranch/><subsubsubbranch/><picture/><comment/><connection/></styles>\n";

// The index returned is also the position in _styles, so both arrays must keep the same order. A
// null name reads as "" and gives -1, as does any unknown name.
int slotIndex(cl_string name) {
    // The 10 is the length of the slots table and has to change along with it, as does SlotCount.
    for (int i = 0; i < 10; ++i) {
        if (std::strcmp(cvt::text(name), slots[i].name) == 0)
            return i;
    }
    return -1;
}

// The last entry wins when several styles refer to the same uid.
XMLElement* lastStyleWithRef(CLArray* styles) {
    return styles->count() ? static_cast<XMLElement*>(styles->lastObject()) : nullptr;
}

// Does not look for an existing style with this ref; callers search first. A null ref is written
// as "".
XMLElement* appendStyle(XMLElement* root, cl_string ref) {
    XMLElement* style = XMLNode::elementWithName("style");
    cvt::setAttribute(style, cvt::text(ref), "ref");
    root->addChild(style);
    return style;
}

} // namespace

// Returns a reference, so a caller can replace the cached document. Unknown names all share
// _noSlot.
XMLDocument*& MMDocument::_slot(cl_string name) {
    int index = slotIndex(name);
    return index >= 0 ? _styles[index] : _noSlot;
}

// Fills the slots from the parts the package has and creates none. Slots already filled are
// skipped, so a repeated call keeps the documents in use.
void MMDocument::preloadStyles() {
    for (int i = 0; i < SlotCount; ++i) {
        for (const char* part : slots[i].parts) {
            // The older name is tried only if the first gave nothing: once "leftright.styles.xml"
            // is loaded, "right.styles.xml" is not opened.
            if (_styles[i] || !part)
                break;
            _styles[i] = documentAtPath(part);
        }
    }
}

// With create false this answers from _styles alone and opens nothing, even when the package holds
// the part. With create true it tries the existing parts before making one.
XMLDocument* MMDocument::styleDocumentForLayoutCreatesIfNeeded(cl_string name, bool create) {
    const int index = slotIndex(name);
    if (index >= 0 && _styles[index])
        return _styles[index];
    if (!create)
        return nullptr;
    // A name outside the table gets a part named after it, so "radial.styles" becomes
    // "radial.styles.xml". It is not cached in _styles, so a lookup without create still gives
    // null for it.
    if (index < 0) {
        CLString* part = CLString::stringWithFormat("%s.xml", cvt::text(name));
        // The size leaves out the string's terminating zero, which must not end up in the XML
        // data.
        return documentAtPathDefaultContents(part, CLData::dataWithBytesLength(Skeleton, sizeof Skeleton - 1));
    }
    // Existing parts come first so that their styles are kept. One found under the older name is
    // used as it is, and no part with the newer name is made beside it.
    for (const char* part : slots[index].parts) {
        if (part && !_styles[index])
            _styles[index] = documentAtPath(part);
    }
    if (!_styles[index])
        _styles[index] = documentAtPathDefaultContents(slots[index].created,
                                                       CLData::dataWithBytesLength(Skeleton, sizeof Skeleton - 1));
    return _styles[index];
}

// The level is itself the element name, directly below the root. With create true, both a missing
// part and a missing element are added.
XMLElement* MMDocument::styleNodeForLevelAndLayoutCreatesIfNeeded(cl_string level, cl_string slot, bool create) {
    if (cvt::isEmpty(level) || cvt::isEmpty(slot))
        return nullptr;
    XMLDocument* part = styleDocumentForLayoutCreatesIfNeeded(slot, create);
    XMLElement* root = part ? part->rootElement() : nullptr;
    if (!root)
        return nullptr;
    XMLElement* element = root->firstElementForName(level);
    if (!element && create) {
        element = XMLNode::elementWithName(level);
        root->addChild(element);
    }
    return element;
}

// Looks only at "style" elements directly below the root, unlike styleForBranchCreatesIfNeeded,
// which searches the whole part.
XMLElement* MMDocument::styleNodeForUIDAndLayoutCreatesIfNeeded(cl_string uid, cl_string slot, bool create) {
    if (cvt::isEmpty(uid) || cvt::isEmpty(slot))
        return nullptr;
    XMLDocument* part = styleDocumentForLayoutCreatesIfNeeded(slot, create);
    XMLElement* root = part ? part->rootElement() : nullptr;
    if (!root)
        return nullptr;
    CLMutableArray* matches = root->elementsForName("style");
    // Runs backwards so that the last duplicate wins. The test comes before the decrement: three
    // matches are visited as 2, 1, 0, and with none the unsigned index is not used.
    for (size_t i = matches->count(); i-- > 0;) {
        CLString* ref = static_cast<XMLElement*>(matches->objectAtIndex(i))->stringValueForAttributeName("ref");
        if (ref && std::strcmp(cvt::text(ref), cvt::text(uid)) == 0)
            return static_cast<XMLElement*>(matches->objectAtIndex(i));
    }
    return create ? appendStyle(root, uid) : nullptr;
}

XMLElement* MMDocument::styleNodeForUIDAndLayout(cl_string uid, cl_string slot) {
    return styleNodeForUIDAndLayoutCreatesIfNeeded(uid, slot, false);
}

// Without a slot argument the lookup is fixed to the mind map layout; other layouts need the
// variant that takes a slot.
XMLElement* MMDocument::styleNodeForUID(cl_string uid) {
    return styleNodeForUIDAndLayoutCreatesIfNeeded(uid, "mindmap.styles", false);
}

XMLElement* MMDocument::styleNodeForUIDCreatesIfNeeded(cl_string uid, bool create) {
    return styleNodeForUIDAndLayoutCreatesIfNeeded(uid, "mindmap.styles", create);
}

// Matches the branch's uid against ref at any depth of the part and takes the last hit.
XMLElement* MMDocument::styleForBranchCreatesIfNeeded(XMLElement* branch, cl_string slot, bool create) {
    CL_PARAMETER_ASSERT(branch, "branch");
    if (cvt::isEmpty(slot))
        return nullptr;
    XMLDocument* part = styleDocumentForLayoutCreatesIfNeeded(slot, create);
    XMLElement* root = part ? part->rootElement() : nullptr;
    if (!root)
        return nullptr;
    CLString* uid = branch->stringValueForAttributeName("uid");
    if (uid) {
        if (XMLElement* found = lastStyleWithRef(cvt::descendantsNamed(part, "style", "ref", uid)))
            return found;
    }
    // A branch without a uid skips the search, so its new style carries an empty ref.
    return create ? appendStyle(root, uid ? cl_string(uid) : cl_string("")) : nullptr;
}

// Null can mean that the slot is not loaded, that it has no canvas, or that the canvas does not
// name a base style.
CLString* MMDocument::documentBaseStyle(cl_string slot) {
    XMLElement* canvas = styleNodeForLevelAndLayoutCreatesIfNeeded("canvas", slot, false);
    return canvas ? qx_style(canvas).stringValueForStyleAttributeName("document.style") : nullptr;
}

// An empty value is ignored, so this cannot clear a base style once set.
void MMDocument::setDocumentBaseStyle(cl_string value, cl_string slot) {
    if (cvt::isEmpty(value))
        return;
    if (XMLElement* canvas = styleNodeForLevelAndLayoutCreatesIfNeeded("canvas", slot, true))
        qx_style(canvas).setStringValueForStyleAttributeName(value, "document.style", nullptr);
}

// A document without a uid gives null even when create is true, because documentUID is then "" and
// an empty uid is refused.
XMLElement* MMDocument::_documentStyle(bool create) {
    return styleNodeForUIDAndLayoutCreatesIfNeeded(documentUID(), "document.styles", create);
}

// The fallback applies when the style or the attribute is missing, which includes the time before
// "document.styles" has been loaded.
int MMDocument::_documentStyleInt(const char* name, int fallback) {
    XMLElement* style = _documentStyle(false);
    CLString* value = style ? qx_style(style).stringValueForStyleAttributeName(name) : nullptr;
    return value ? value->intValue() : fallback;
}

// An absent setting reads as 0 here, but as 1 for the start level.
int MMDocument::numbering() {
    return _documentStyleInt("document.numbering", 0);
}

int MMDocument::numberingStartLevel() {
    return _documentStyleInt("document.numbering.startlevel", 1);
}

// Stored as decimal text, so 3 becomes "3" and _documentStyleInt turns it back. Without a document
// uid there is no style to write to and the call does nothing.
void MMDocument::setNumbering(int numbering) {
    if (XMLElement* style = _documentStyle(true))
        qx_style(style).setStringValueForStyleAttributeName(CLString::stringWithFormat("%i", numbering),
                                                            "document.numbering", nullptr);
}

void MMDocument::setNumberingStartLevel(int level) {
    if (XMLElement* style = _documentStyle(true))
        qx_style(style).setStringValueForStyleAttributeName(CLString::stringWithFormat("%i", level),
                                                            "document.numbering.startlevel", nullptr);
}
