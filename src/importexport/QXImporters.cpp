/*
 * Fills the importer registry in two passes: first each importer class with its factory and icon
 * name, then the document types each class reads. The second pass refers to classes by the name
 * strings of the first, so a name has to be spelled alike in both. The work runs under a call_once
 * flag, so repeated or simultaneous calls leave one set of entries.
 */
#include "importexport/QXImporters.h"

#include "importexport/QXDOCXDocumentImporter.h"
#include "importexport/QXDocumentImporter.h"
#include "importexport/QXFreeMindDocumentImporter.h"
#include "importexport/QXMindJetDocumentImporter.h"
#include "importexport/QXOPMLDocumentImporter.h"
#include "importexport/QXPowerPointDocumentImporter.h"
#include "importexport/QXProjectDocumentImporter.h"
#include "importexport/QXVisualMindDocumentImporter.h"
#include "importexport/QXZVDXDocumentImporter.h"
#include "importexport/QXZVXMLDocumentImporter.h"

#include <mutex>

void registerImporters() {
    static std::once_flag once;
    // A second thread arriving during the first run waits for it to end. If the lambda threw, the
    // flag would stay unset and the next call would run it again from the start.
    std::call_once(once, [] {
        using I = QXDocumentImporter;
        I::registerClass("QXZVXMLDocumentImporter", &QXZVXMLDocumentImporter::make, "i_plexmoraxml");
        I::registerClass("QXVisualMindDocumentImporter", &QXVisualMindDocumentImporter::make, "i_xml");
        I::registerClass("QXOPMLDocumentImporter", &QXOPMLDocumentImporter::make, "i_opml");
        I::registerClass("QXMindJetDocumentImporter", &QXMindJetDocumentImporter::make, "i_mindmanager");
        I::registerClass("QXProjectDocumentImporter", &QXProjectDocumentImporter::make, "i_msproject");
        I::registerClass("QXFreeMindDocumentImporter", &QXFreeMindDocumentImporter::make, "i_freemind");
        I::registerClass("QXPowerPointDocumentImporter", &QXPowerPointDocumentImporter::make, "i_powerpoint");
        I::registerClass("QXDOCXDocumentImporter", &QXDOCXDocumentImporter::make, "i_word");
        I::registerClass("QXZVDXDocumentImporter", &QXZVDXDocumentImporter::make, "i_zvdx");
        // In the order the classes register.
        I::registerForType("QXPowerPointDocumentImporter", QXPowerPointDocumentType);
        I::registerForType("QXZVXMLDocumentImporter", QXFormatZVXML);
        // QXXMLDocument goes to five classes in turn, this one, Visual Mind, OPML, Project and
        // FreeMind, as one XML type can hold several formats. A new XML importer's place among
        // them is set by where its line stands.
        I::registerForType("QXZVXMLDocumentImporter", QXXMLDocument);
        I::registerForType("QXVisualMindDocumentImporter", VisualMindDocumentType);
        I::registerForType("QXVisualMindDocumentImporter", QXXMLDocument);
        I::registerForType("QXOPMLDocumentImporter", OPMLDocumentType);
        I::registerForType("QXOPMLDocumentImporter", QXXMLDocument);
        I::registerForType("QXDOCXDocumentImporter", QXWordDocumentType);
        I::registerForType("QXMindJetDocumentImporter", MindJetDocumentType);
        I::registerForType("QXProjectDocumentImporter", QXFormatProjectXML);
        I::registerForType("QXProjectDocumentImporter", QXXMLDocument);
        I::registerForType("QXFreeMindDocumentImporter", FreeMindDocumentType);
        I::registerForType("QXFreeMindDocumentImporter", QXXMLDocument);
        I::registerForType("QXZVDXDocumentImporter", QXWindowsDocumentType);
    });
}
