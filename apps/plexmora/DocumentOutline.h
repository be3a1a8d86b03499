#pragma once

#include <string>

class QXDocumentNode;

// The branch outline of a document: every branch title on its own line, indented two spaces per level, then
// the counts of branches, notes, pictures and connections ("4 branches, 1 note, 1 picture, 1 connection").
std::string documentOutline(QXDocumentNode& document);
