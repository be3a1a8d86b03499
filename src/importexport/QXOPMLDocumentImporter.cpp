#include "importexport/QXOPMLDocumentImporter.h"

bool QXOPMLDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    return transformSourceData(data, "opml", OPMLDocumentType, "opml_import", false, error);
}
