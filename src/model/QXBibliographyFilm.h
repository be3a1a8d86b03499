#pragma once

#include "model/QXBibliographySourceNode.h"

// The bibliography source type "Film".
class QXBibliographyFilm : public QXBibliographySourceNode {
public:
    QXBibliographyFilm() = default;
    QXBibliographyFilm(const QXBibliographyFilm& other) : QXBibliographySourceNode(other) {}
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXBibliographyFilm>(*this); }
    const QXBibliographyVocabulary& vocabulary() const override;
};
