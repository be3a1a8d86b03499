#include "model/QXCitationLinks.h"

#include "model/QXCitationNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Exception.h"

#include <algorithm>

namespace {

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::Range;
using Entries = std::vector<QXCitationEntry>;

QXDocumentNode& documentOf(QXNode& owner) {
    QXDocumentNode* document = owner.documentNode();
    if (!document)
        platform::assertionFailure("document node is nil");
    return *document;
}

const std::string& pagesText(const std::optional<std::string>& pages) {
    static const std::string empty;
    return pages ? *pages : empty;
}

bool sameSourceAndPages(const QXCitationEntry& entry, const QXCitationNode& citation) {
    return entry.source == citation.source() && pagesText(entry.info) == pagesText(citation.pages());
}

// S1: by index, None last; equal indexes keep their order.
void sortEntries(Entries& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QXCitationEntry& a, const QXCitationEntry& b) { return a.index < b.index; });
}

// S2: deletes every citation link run, moving the indexes of the (sorted) entries behind it.
void stripCitationLinks(MutableAttributedString& text, Entries& entries) {
    size_t position = 0;
    while (position < text.length()) {
        Range run;
        const auto& attributes = text.attributesAtIndex(position, &run);
        if (!attributes.link || !isCitationLink(*attributes.link)) {
            position = run.end();
            continue;
        }
        text.deleteCharactersInRange(run);
        for (size_t i = 0; i < entries.size(); ++i) {
            size_t& index = entries[i].index;
            if (index == QXCitationEntry::None || index <= run.location)
                continue;
            index = index >= run.length ? index - run.length : 0;
            if (i > 0 && entries[i - 1].index != QXCitationEntry::None && index < entries[i - 1].index)
                index = entries[i - 1].index + 1;
        }
        position = run.location;
    }
}

AttributedString linkedCitationText(const QXCitationNode& citation, const std::string& url) {
    platform::TextAttributes attributes;
    attributes.link = platform::TextLink{url, true};
    return AttributedString(citation.citationString(), attributes);
}

// S3: inserts each resolved entry's citation text, linked, at its index (appended when None or past the end);
// entries behind it move, and so do later entries at the same index, which keeps them in order.
void insertCitationTexts(MutableAttributedString& text, Entries& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].object)
            continue;
        auto url = citationURLForCitation(*entries[i].object);
        if (!url)
            continue;
        const AttributedString inserted = linkedCitationText(*entries[i].object, *url);
        size_t at = entries[i].index;
        if (at == QXCitationEntry::None || at >= text.length())
            at = text.length();
        text.insertAttributedString(inserted, at);
        for (size_t j = 0; j < entries.size(); ++j) {
            size_t& index = entries[j].index;
            if (j == i || index == QXCitationEntry::None)
                continue;
            if (index > entries[i].index || (j > i && index == entries[i].index))
                index += inserted.length();
        }
    }
}

AttributedString rebuilt(const AttributedString& text, Entries& entries) {
    MutableAttributedString copy(text);
    sortEntries(entries);
    stripCitationLinks(copy, entries);
    insertCitationTexts(copy, entries);
    return copy;
}

} // namespace

std::optional<std::string> citationURLForCitation(const QXCitationNode& citation) {
    if (citation.source().empty())
        return std::nullopt;
    return citationURLForSourceUIDCitationUIDInfo(citation.source(), citation.uniqueId(),
                                                  citation.pages().value_or(std::string()));
}

AttributedString attributedStringMergeCitationsToReference(const AttributedString& text, QXNode& owner) {
    QXDocumentNode& document = documentOf(owner);
    const std::string ownerId = owner.uniqueId();
    Entries entries = citations(text);
    const auto owned = document.citationsForOwner(ownerId);
    if (entries.empty()) {
        if (!owned.empty())
            document.removeCitations(owned);
        return text;
    }
    // Resolve: by id, else the first owned citation of the same source and pages.
    for (auto& entry : entries) {
        if (entry.citation) {
            entry.object = document.citationsForId(*entry.citation);
            continue;
        }
        for (const auto& citation : owned)
            if (sameSourceAndPages(entry, *citation)) {
                entry.citation = citation->uniqueId();
                entry.object = citation;
                break;
            }
    }
    // Every repetition of an id after its first occurrence is a duplicate.
    std::vector<bool> duplicate(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].citation)
            continue;
        for (size_t j = i + 1; j < entries.size(); ++j)
            if (entries[j].citation == entries[i].citation) {
                duplicate[j] = true;
                break;
            }
    }
    // Match entries with the owned citations; what stays unmatched is stale.
    std::vector<bool> unmatched(entries.size(), true);
    std::vector<bool> stale(owned.size(), true);
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t c = 0; c < owned.size(); ++c) {
            const bool byId = entries[i].citation && *entries[i].citation == owned[c]->uniqueId();
            if (!byId && (entries[i].citation || !sameSourceAndPages(entries[i], *owned[c])))
                continue;
            entries[i].citation = owned[c]->uniqueId();
            unmatched[i] = false;
            stale[c] = false;
            break;
        }
    for (size_t i = 0; i < entries.size(); ++i)
        if (duplicate[i])
            unmatched[i] = true;
    std::vector<std::shared_ptr<QXCitationNode>> staleCitations;
    for (size_t c = 0; c < owned.size(); ++c)
        if (stale[c])
            staleCitations.push_back(owned[c]);
    if (!staleCitations.empty())
        document.removeCitations(staleCitations);
    // Unmatched entries get a copy, their own citation, or a new one; without the source they go.
    Entries kept;
    for (size_t i = 0; i < entries.size(); ++i) {
        QXCitationEntry& entry = entries[i];
        if (unmatched[i]) {
            auto named = entry.citation ? document.citationsForId(*entry.citation) : nullptr;
            if (duplicate[i] && named) {
                auto copy = std::make_shared<QXCitationNode>(*named);
                copy->setOwner(ownerId);
                document.addCitation(copy);
                entry.citation = copy->uniqueId();
                entry.object = copy;
            } else if (named && named->owner() == ownerId) {
                entry.object = named;
            } else if (document.bibliographySourceForId(entry.source)) {
                auto citation = std::make_shared<QXCitationNode>(entry.source, ownerId);
                citation->setPages(entry.info);
                document.addCitation(citation);
                entry.citation = citation->uniqueId();
                entry.object = citation;
            } else {
                continue;
            }
        }
        kept.push_back(std::move(entry));
    }
    return rebuilt(text, kept);
}

AttributedString attributedStringMergeCitationsFromReference(const AttributedString& text, QXNode& owner,
                                                             size_t insertPosition) {
    QXDocumentNode& document = documentOf(owner);
    Entries entries = citations(text);
    const auto owned = document.citationsForOwner(owner.uniqueId());
    if (entries.empty() && owned.empty())
        return text;
    std::vector<bool> matched(entries.size(), false);
    Entries kept;
    Entries added;
    for (const auto& citation : owned) {
        bool found = false;
        for (size_t i = 0; i < entries.size() && !found; ++i) {
            if (matched[i])
                continue;
            const bool byId = entries[i].citation && *entries[i].citation == citation->uniqueId();
            if (!byId && (entries[i].citation || !sameSourceAndPages(entries[i], *citation)))
                continue;
            entries[i].citation = citation->uniqueId();
            matched[i] = true;
            found = true;
        }
        if (!found) {
            QXCitationEntry entry;
            entry.citation = citation->uniqueId();
            entry.source = citation->source();
            entry.index = insertPosition;
            entry.info = pagesText(citation->pages());
            added.push_back(std::move(entry));
        }
    }
    // Matched entries survive in text order, one per id.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!matched[i])
            continue;
        const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const QXCitationEntry& other) {
            return other.citation == entries[i].citation;
        });
        if (!repeated)
            kept.push_back(entries[i]);
    }
    kept.insert(kept.end(), added.begin(), added.end());
    MutableAttributedString copy(text);
    sortEntries(kept);
    stripCitationLinks(copy, kept);
    for (auto& entry : kept)
        entry.object = entry.citation ? document.citationsForId(*entry.citation) : nullptr;
    insertCitationTexts(copy, kept);
    return copy;
}

AttributedString attributedStringWithUpdatedCitationsForReference(const AttributedString& text, QXNode& owner,
                                                                  bool deep, size_t insertPosition) {
    QXDocumentNode& document = documentOf(owner);
    Entries entries = citations(text);
    auto owned = document.citationsForOwner(owner.uniqueId());
    std::vector<bool> entryMatched(entries.size(), false);
    std::vector<std::shared_ptr<QXCitationNode>> unmatchedCitations;
    for (const auto& citation : owned) {
        bool found = false;
        for (size_t i = 0; i < entries.size() && !found; ++i)
            if (!entryMatched[i] && sameSourceAndPages(entries[i], *citation))
                entryMatched[i] = found = true;
        if (!found)
            unmatchedCitations.push_back(citation);
    }
    Entries unmatchedEntries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entryMatched[i])
            unmatchedEntries.push_back(entries[i]);
    if (unmatchedCitations.empty() && unmatchedEntries.empty() && !deep)
        return text;

    MutableAttributedString copy(text);
    size_t position = 0;
    while (position < copy.length()) {
        Range run;
        const platform::TextAttributes attributes = copy.attributesAtIndex(position, &run);
        std::string source;
        std::string citationId;
        std::string info;
        if (!attributes.link || !attributes.link->isURL ||
            !getSourceUIDCitationUIDInfo(attributes.link->target, &source, &citationId, &info)) {
            position = run.end();
            continue;
        }
        const bool orphan = std::any_of(unmatchedEntries.begin(), unmatchedEntries.end(), [&](const auto& entry) {
            return entry.source == source && pagesText(entry.info) == info;
        });
        if (orphan) {
            copy.deleteCharactersInRange(run);
            if (insertPosition != QXCitationEntry::None && insertPosition > run.location)
                insertPosition = std::max(run.location, insertPosition - std::min(insertPosition, run.length));
            position = run.location;
            continue;
        }
        if (deep && !citationId.empty())
            if (auto citation = document.citationsForId(citationId)) {
                const AttributedString replacement(citation->citationString(), attributes);
                if (replacement.string() != copy.substring(run)) {
                    copy.replaceCharactersInRange(run, replacement);
                    if (insertPosition != QXCitationEntry::None && insertPosition > run.location)
                        insertPosition = insertPosition + replacement.length() >= run.length
                                             ? insertPosition + replacement.length() - run.length
                                             : run.location;
                    run.length = replacement.length();
                }
            }
        position = run.end();
    }
    for (const auto& citation : unmatchedCitations) {
        auto url = citationURLForCitation(*citation);
        if (!url)
            continue;
        const size_t at = insertPosition == QXCitationEntry::None || insertPosition >= copy.length()
                              ? copy.length()
                              : insertPosition;
        copy.insertAttributedString(linkedCitationText(*citation, *url), at);
    }
    return copy;
}
