#pragma once

#include <cstdio>

class QXDocumentNode;

// Writes the branch outline of a document: every branch title on its own line, indented two spaces per level,
// then the counts of branches, notes, pictures and connections ("4 branches, 1 note, 1 picture, 1 connection").
void writeDocumentOutline(QXDocumentNode& document, std::FILE* out);
