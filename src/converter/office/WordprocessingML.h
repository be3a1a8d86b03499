#pragma once

#include "core/cl_string.h"

#include <initializer_list>

class XMLElement;

// Builders of unattached WordprocessingML elements, named by their prefixed names; the part's root
// declares the prefixes.

XMLElement* elem(cl_string name);
XMLElement* elem(cl_string name, cl_string attribute, cl_string value);
XMLElement* elem(cl_string name, cl_string a1, cl_string v1, cl_string a2, cl_string v2);
XMLElement* elem(cl_string name, cl_string a1, cl_string v1, cl_string a2, cl_string v2, cl_string a3, cl_string v3);
XMLElement* elem(cl_string name, cl_string a1, cl_string v1, cl_string a2, cl_string v2, cl_string a3, cl_string v3,
                 cl_string a4, cl_string v4);
// Appends the children to the parent; returns the parent.
XMLElement* elems(XMLElement* parent, std::initializer_list<XMLElement*> children);
XMLElement* elems(cl_string name, std::initializer_list<XMLElement*> children);
XMLElement* elems(cl_string name, cl_string attribute, cl_string value, std::initializer_list<XMLElement*> children);

// "w:p" whose first child is "w:pPr" holding the properties.
XMLElement* w_p(std::initializer_list<XMLElement*> properties = {});
// "w:p" holding the elements directly.
XMLElement* w_p_no_pPr(std::initializer_list<XMLElement*> content = {});
// "w:r" > "w:rPr" holding the properties, then a "w:t" when the text is given.
XMLElement* w_r(cl_string text, std::initializer_list<XMLElement*> properties = {});
// "w:r" with an empty "w:rPr"; every line feed of the text becomes "w:cr".
XMLElement* w_r_nl(cl_string text);
// "w:t" with "xml:space" "preserve".
XMLElement* w_t(cl_string text);
// "w:tc", with "w:tcPr" > "w:tcW" when both width and type are given.
XMLElement* w_tc(const char* width, const char* type);
// A paragraph holding a page break.
XMLElement* w_pagebr();
// A run holding one field character ("begin", "separate", "end"), with the run properties.
XMLElement* w_fldChar(const char* type, std::initializer_list<XMLElement*> properties = {});
// A run holding a field instruction, with the run properties.
XMLElement* w_instr(cl_string instruction, std::initializer_list<XMLElement*> properties = {});
// A run holding one field character and no run properties.
XMLElement* w_fldCharPlain(const char* type);
