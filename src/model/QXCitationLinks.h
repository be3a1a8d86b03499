#pragma once

#include "platform/text/AttributedString.h"
#include "platform/text/MutableAttributedString.h"
#include "utilities/QXCitations.h"

#include <memory>
#include <optional>
#include <string>

class QXCitationNode;
class QXNode;

// Keeping a note's citation links and its document's citation nodes in step. Every merge needs an owner that
// belongs to a document ("document node is nil" otherwise) and answers the text to use: a new text, or the
// text itself when nothing was to be done. Positions count UTF-16 units; QXCitationEntry::None appends.

// The link of the citation (its source, its id and its pages); none when it has no source.
std::optional<std::string> citationURLForCitation(const QXCitationNode& citation);

// Writes the text's links into the document's citations owned by the owner (adding, copying and removing
// citations, with undo) and answers the text with rebuilt links; links to sources the document lacks go.
platform::AttributedString attributedStringMergeCitationsToReference(const platform::AttributedString& text,
                                                                     QXNode& owner);
// Rebuilds the text's links from the owner's citations: links that match no citation go; citations without a
// link are inserted at the position (a position in the text before any link was removed).
platform::AttributedString attributedStringMergeCitationsFromReference(const platform::AttributedString& text,
                                                                       QXNode& owner,
                                                                       size_t insertPosition = QXCitationEntry::None);
// A lighter refresh, matching links and citations by source and pages: links without a citation go, citations
// without a link are inserted at the position; deep also rewrites link texts that no longer read as their
// citation's text.
platform::AttributedString attributedStringWithUpdatedCitationsForReference(
    const platform::AttributedString& text, QXNode& owner, bool deep, size_t insertPosition = QXCitationEntry::None);
