/*
 * Checks Visual Mind data by running the inherited transformation, whose result is the answer.
 */
#include "importexport/QXVisualMindDocumentImporter.h"

bool QXVisualMindDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    return transformSourceData(data, "Map", VisualMindDocumentType, "VisualMindXML", true, error);
}
