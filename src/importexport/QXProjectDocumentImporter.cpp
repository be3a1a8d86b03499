#include "importexport/QXProjectDocumentImporter.h"

bool QXProjectDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    return transformSourceData(data, "Project", QXFormatProjectXML, "Project XML Import", false, error);
}
