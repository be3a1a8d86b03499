#pragma once

#include "model/QXBibliographySourceNode.h"

// The bibliography source type "InternetSite".
class QXBibliographyInternetSite : public QXBibliographySourceNode {
public:
    QXBibliographyInternetSite() = default;
    QXBibliographyInternetSite(const QXBibliographyInternetSite& other) : QXBibliographySourceNode(other) {}
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXBibliographyInternetSite>(*this); }
    const QXBibliographyVocabulary& vocabulary() const override;

protected:
    // A value read under "URL" moves to "url".
    void didReadAttributes() override;
};
