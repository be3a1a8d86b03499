#include "importexport/QXZVDXDocumentImporter.h"

#include "platform/foundation/Bundle.h"
#include "utilities/QuennixErrors.h"

bool QXZVDXDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    if (data.view().starts_with("HLBLOWFISH")) {
        if (error)
            *error = errorWithFailureReason(platform::localizedString("QXProtectedDocumentInfo"));
        return false;
    }
    return QXCVTDocumentImporter::isValidSourceData(data, error);
}
