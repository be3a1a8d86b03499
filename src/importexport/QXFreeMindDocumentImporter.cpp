#include "importexport/QXFreeMindDocumentImporter.h"

bool QXFreeMindDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    return transformSourceData(data, "map", FreeMindDocumentType, "freemind", false, error);
}
