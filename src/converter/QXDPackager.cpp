/*
 * Registers the native package type and moves content by handing the file wrapper over as it is,
 * to the document or from it.
 */
#include "converter/QXDPackager.h"

#include "converter/MMDocument.h"

// Referenced by the job so that the linker keeps this registration.
extern const QXPackagerRegistration QXDPackagerRegistration;
// Ties the listed type names to the alloc function that creates the packager.
const QXPackagerRegistration QXDPackagerRegistration({"application/plexmoramac", "QXD", "ZVD"}, &QXDPackager::alloc);

QXPackager* QXDPackager::alloc() {
    return new QXDPackager();
}

bool QXDPackager::canConvertToDocument() {
    return true;
}

void QXDPackager::convertToDocument(MMDocument* document) {
    document->setFileWrapper(fileWrapper());
}

bool QXDPackager::canConvertFromDocumentUsingTemplate(QXPackager*) {
    return true;
}

void QXDPackager::convertFromDocumentUsingTemplate(MMDocument* document, QXPackager*) {
    setFileWrapper(document->fileWrapper());
}
