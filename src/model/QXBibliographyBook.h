#pragma once

#include "model/QXBibliographySourceNode.h"

// The bibliography source type "Book".
class QXBibliographyBook : public QXBibliographySourceNode {
public:
    QXBibliographyBook() = default;
    QXBibliographyBook(const QXBibliographyBook& other) : QXBibliographySourceNode(other) {}
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXBibliographyBook>(*this); }
    const QXBibliographyVocabulary& vocabulary() const override;
};
