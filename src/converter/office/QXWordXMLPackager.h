#pragma once

#include "converter/QXOfficeXMLPackager.h"

// The packager of Word documents and templates (DOCX, DOTX, DOTM): imports them into the native
// document and exports the native document into a copy of a Word template.
class QXWordXMLPackager : public QXOfficeXMLPackager {
public:
    static QXPackager* alloc();

    QXWordXMLPackager* autorelease() override;
    bool canConvertToDocument() override;
    void convertToDocument(MMDocument* document) override;
    bool canConvertFromDocumentUsingTemplate(QXPackager* templatePackager) override;
    void convertFromDocumentUsingTemplate(MMDocument* document, QXPackager* templatePackager) override;

    // Puts the value into the glossary entry showing the placeholder and into the main part's content
    // controls that use that entry.
    virtual void setGlossaryProperty(cl_string placeholder, cl_string value);
    // Makes the converter resources' Word folder the templates folder.
    virtual void setupResources();

protected:
    QXWordXMLPackager() = default;
};
