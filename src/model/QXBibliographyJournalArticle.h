#pragma once

#include "model/QXBibliographySourceNode.h"

// The bibliography source type "JournalArticle".
class QXBibliographyJournalArticle : public QXBibliographySourceNode {
public:
    QXBibliographyJournalArticle() = default;
    QXBibliographyJournalArticle(const QXBibliographyJournalArticle& other) : QXBibliographySourceNode(other) {}
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXBibliographyJournalArticle>(*this); }
    const QXBibliographyVocabulary& vocabulary() const override;
};
