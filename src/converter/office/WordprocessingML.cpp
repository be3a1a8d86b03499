/*
 * Builds WordprocessingML fragments from nested calls, inner elements first. The elem overloads
 * add attributes one after the other, elems attaches children in list order, and the w_ functions
 * combine both into paragraphs, runs, cells and field parts. The results have no parent, so the
 * caller has to attach them.
 */
#include "converter/office/WordprocessingML.h"

#include "converter/CVTUtilities.h"
#include "core/XMLElement.h"

#include <string>

namespace {

void add(XMLElement* element, cl_string name, cl_string value) {
    element->addAttribute(XMLNode::attributeWithNameStringValue(name, cvt::text(value)));
}

} // namespace

XMLElement* elem(cl_string name) {
    return XMLNode::elementWithName(name);
}

XMLElement* elem(cl_string name, cl_string attribute, cl_string value) {
    XMLElement* element = elem(name);
    add(element, attribute, value);
    return element;
}

XMLElement* elem(cl_string name, cl_string a1, cl_string v1, cl_string a2, cl_string v2) {
    XMLElement* element = elem(name, a1, v1);
    add(element, a2, v2);
    return element;
}

XMLElement* elem(cl_string name, cl_string a1, cl_string v1, cl_string a2, cl_string v2, cl_string a3, cl_string v3) {
    XMLElement* element = elem(name, a1, v1, a2, v2);
    add(element, a3, v3);
    return element;
}

XMLElement* elem(cl_string name, cl_string a1, cl_string v1, cl_string a2, cl_string v2, cl_string a3, cl_string v3,
                 cl_string a4, cl_string v4) {
    XMLElement* element = elem(name, a1, v1, a2, v2, a3, v3);
    add(element, a4, v4);
    return element;
}

XMLElement* elems(XMLElement* parent, std::initializer_list<XMLElement*> children) {
    // Null children are skipped, so a caller can pass an optional element in the list without
    // testing it first.
    for (XMLElement* child : children)
        if (child)
            parent->addChild(child);
    return parent;
}

XMLElement* elems(cl_string name, std::initializer_list<XMLElement*> children) {
    return elems(elem(name), children);
}

XMLElement* elems(cl_string name, cl_string attribute, cl_string value, std::initializer_list<XMLElement*> children) {
    return elems(elem(name, attribute, value), children);
}

// "w:pPr" is written even when empty; it has to be the first child of a paragraph, so content is
// appended after it.
XMLElement* w_p(std::initializer_list<XMLElement*> properties) {
    return elems("w:p", {elems("w:pPr", properties)});
}

XMLElement* w_p_no_pPr(std::initializer_list<XMLElement*> content) {
    return elems("w:p", content);
}

XMLElement* w_r(cl_string text, std::initializer_list<XMLElement*> properties) {
    XMLElement* run = elems("w:r", {elems("w:rPr", properties)});
    // Only a null text leaves out the "w:t", which lets the field builders reuse this run and
    // append their own element.
    if (!text.isNull())
        run->addChild(w_t(text));
    return run;
}

XMLElement* w_r_nl(cl_string text) {
    XMLElement* run = w_r(nullptr);
    std::string all = cvt::text(text);
    size_t start = 0;
    // The piece is added before the end test, so text after the last feed is kept. "a\n\nb" gives
    // "w:t" a, two "w:cr", then "w:t" b; empty pieces add no "w:t".
    for (;;) {
        size_t feed = all.find('\n', start);
        std::string piece = all.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
        if (!piece.empty())
            run->addChild(w_t(piece));
        if (feed == std::string::npos)
            break;
        run->addChild(elem("w:cr"));
        start = feed + 1;
    }
    return run;
}

XMLElement* w_t(cl_string text) {
    // Without "preserve", Word drops spaces at the start and end of the text.
    XMLElement* t = elem("w:t", "xml:space", "preserve");
    t->setStringValue(cvt::text(text));
    return t;
}

// The cell comes without a paragraph; Word requires one in every cell, so the caller has to add
// it.
XMLElement* w_tc(const char* width, const char* type) {
    if (width && type)
        return elems("w:tc", {elems("w:tcPr", {elem("w:tcW", "w:w", width, "w:type", type)})});
    return elem("w:tc");
}

XMLElement* w_pagebr() {
    return elems("w:p", {elems("w:r", {elem("w:br", "w:type", "page")})});
}

// A field spans several runs: "begin", the instruction from w_instr, "separate", the result,
// "end". The caller has to emit them in that order and close each field.
XMLElement* w_fldChar(const char* type, std::initializer_list<XMLElement*> properties) {
    return elems(w_r(nullptr, properties), {elem("w:fldChar", "w:fldCharType", type)});
}

XMLElement* w_instr(cl_string instruction, std::initializer_list<XMLElement*> properties) {
    XMLElement* text = elem("w:instrText", "xml:space", "preserve");
    text->setStringValue(cvt::text(instruction));
    return elems(w_r(nullptr, properties), {text});
}

XMLElement* w_fldCharPlain(const char* type) {
    return elems("w:r", {elem("w:fldChar", "w:fldCharType", type)});
}
