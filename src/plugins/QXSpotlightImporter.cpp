/*
 * Routes a document to the parser for its type identifier and collects the search attributes in
 * the caller's map. GetMetadataForFile logs the request, makes an importer and turns exceptions
 * into a false answer. The importer stores the kind text first and then lets the chosen parser add
 * the rest.
 */
#include "plugins/QXSpotlightImporter.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"
#include "plugins/QXDocumentParser.h"
#include "plugins/QXWinDocumentParser.h"

#include <exception>

// The table is built on the first call and lives until the program ends, so the reference stays
// valid.
const std::map<std::string, std::string>& QXSpotlightImporter::utiKind() {
    static const std::map<std::string, std::string> kinds = {
        {PlexmoraDocumentFormat, "Plexmora for Mac OS X"},
        {QuennixDocumentFormat, "Quen Nix for Mac OS X"},
        {PlexmoraWinDocumentFormat, "Plexmora for Windows"},
    };
    return kinds;
}

bool QXSpotlightImporter::importDocument(const std::string& path, const std::string& contentType,
                                         QXMetadataAttributes& attributes) {
    // Stored before parsing, so the kind remains in the map even when the parser fails or throws.
    if (auto kind = utiKind().find(contentType); kind != utiKind().end())
        attributes[kMDItemKind] = kind->second;
    if (contentType == PlexmoraWinDocumentFormat)
        return QXWinDocumentParser::parseDocument(path, attributes);
    if (contentType == PlexmoraDocumentFormat || contentType == QuennixDocumentFormat)
        return QXDocumentParser::parseDocument(path, attributes);
    return false;
}

bool GetMetadataForFile(QXMetadataAttributes& attributes, const std::string& contentTypeUTI,
                        const std::string& pathToFile) {
    platform::logf("Plexmora Importer GetMetadataForFile %s: %s", contentTypeUTI.c_str(), pathToFile.c_str());
    // Attributes stored before an exception are not taken back; the false result is what tells the
    // caller that the import did not finish.
    try {
        QXSpotlightImporter importer;
        return importer.importDocument(pathToFile, contentTypeUTI, attributes);
    } catch (const platform::Exception& exception) {
        platform::logf("main: Caught %s: %s", exception.name().c_str(), exception.reason().c_str());
    } catch (const std::exception& exception) {
        platform::logf("main: Caught %s: %s", "std::exception", exception.what());
    }
    return false;
}
