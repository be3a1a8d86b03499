#include "converter/MMDocument.h"
#include "converter/office/qx_wordxml_export.h"

// Bibliography sources and citations are not exported yet: a document with them exports without.

XMLDocument* qx_wordxml_export::createBibliographySources() {
    return nullptr;
}

XMLElement* qx_wordxml_export::bibliographySource(const std::string&) {
    return nullptr;
}

std::vector<XMLElement*> qx_wordxml_export::bibliographyList() {
    return {};
}

void qx_wordxml_export::addCitation(cl_string) {}

void qx_wordxml_export::addBibliography() {}
