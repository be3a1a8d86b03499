#pragma once

#include "converter/QXPackager.h"

// The native package: shares its package with the working document in both directions.
class QXDPackager : public QXPackager {
public:
    static QXPackager* alloc();

    bool canConvertToDocument() override;
    void convertToDocument(MMDocument* document) override;
    bool canConvertFromDocumentUsingTemplate(QXPackager* templatePackager) override;
    void convertFromDocumentUsingTemplate(MMDocument* document, QXPackager* templatePackager) override;

private:
    QXDPackager() = default;
};
