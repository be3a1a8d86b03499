/*
 * Interprets and edits an element that carries a title, a target and a type. Titles may sit in a
 * child element or in an attribute, and the element name decides which form is written. The kind
 * of destination is not stored: location() derives it from the prefix of the target, and
 * connectToBranch writes a target with the "branch:" prefix that it recognises.
 */
#include "converter/qx_reference.h"

#include "converter/CVTUtilities.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

#include <cstring>

// Tries the title child, then the title attribute, and ends with "untitled" when both give null. A
// child whose text is empty but not null still wins over the attribute.
CLString* qx_reference::title() const {
    XMLElement* element = obj();
    if (CLString* text = childText(element, "title"))
        return text;
    if (CLString* text = element->stringValueForAttributeName("title"))
        return text;
    return CLString::stringWithCString("untitled");
}

void qx_reference::setTitle(cl_string title) const {
    XMLElement* element = obj();
    if (std::strcmp(cvt::text(element->name()), "comment") == 0) {
        // A comment keeps its title in the child only. Dropping the attribute prevents a second,
        // outdated title from staying beside it.
        element->removeAttributeForName("title");
        preserveSpace(setChildText(element, "title", cvt::text(title)));
    } else {
        cvt::setAttribute(element, cvt::text(title), "title");
    }
}

CLString* qx_reference::target() const {
    return obj()->stringValueForAttributeName("target", "");
}

void qx_reference::setTarget(cl_string target) const {
    cvt::setAttribute(obj(), cvt::text(target), "target");
}

CLString* qx_reference::type() const {
    return obj()->stringValueForAttributeName("type", "");
}

void qx_reference::setType(cl_string type) const {
    cvt::setAttribute(obj(), cvt::text(type), "type");
}

bool qx_reference::includeInExport() const {
    CLString* value = obj()->stringValueForAttributeName("export");
    // A missing attribute counts as included; exclusion has to be written out as "0".
    return !value || value->intValue() != 0;
}

void qx_reference::setIncludeInExport(bool include) const {
    cvt::setAttribute(obj(), include ? "1" : "0", "export");
}

bool qx_reference::isButton() const {
    CLString* value = obj()->stringValueForAttributeName("showAsButton");
    // Here a missing attribute means no, and numbers other than 1 do too.
    return value && value->intValue() == 1;
}

void qx_reference::setIsButton(bool button) const {
    cvt::setAttribute(obj(), button ? "1" : "0", "showAsButton");
}

int qx_reference::location() const {
    // The colon is part of each prefix, so "http:" cannot match a target that starts with
    // "https:", and the order of the rows does not affect the result.
    static const struct {
        const char* prefix;
        int location;
    } prefixes[] = {{"file:", 1}, {"local:", 4}, {"mmc:", 5}, {"branch:", 6},
                    {"http:", 2}, {"https:", 2}, {"ftp:", 2}, {"mailto:", 3}};
    CLString* text = target();
    for (const auto& entry : prefixes) {
        if (cvt::startsWith(text, entry.prefix))
            return entry.location;
    }
    return 0;
}

int qx_reference::subtype() const {
    // The array index is the returned number, so entries must keep their places: "picture" gives
    // 6. An empty type and an unknown one both give 0.
    static const char* const types[] = {"",     "folder",  "file",  "web",   "mail",
                                        "text", "picture", "video", "sound", "flash"};
    const char* text = cvt::text(type());
    for (int i = 0; i < 10; ++i) {
        if (std::strcmp(text, types[i]) == 0)
            return i;
    }
    return 0;
}

XMLElement* qx_reference::relatedLink() const {
    CLArray* links = obj()->elementsForName("link");
    // With several link children the last one is used.
    return links->count() ? static_cast<XMLElement*>(links->lastObject()) : nullptr;
}

void qx_reference::connectToBranch(XMLElement* branch) const {
    XMLElement* element = obj();
    qx_node node(branch);
    // The connection refers to the branch by its uid, so a branch without one is given a new uid
    // before the target is built. This changes the branch element as well.
    if (!node.uid())
        node.setUid(CLString::bracketedUUID());
    // An existing connection child is reused, so a second call redirects the first connection
    // instead of adding another.
    XMLElement* connection = element->firstElementForName("connection");
    if (!connection) {
        connection = newElement("connection");
        element->addChild(connection);
    }
    cvt::setAttribute(connection, CLString::stringWithFormat("branch:%s", cvt::text(node.uid())), "target");
}
