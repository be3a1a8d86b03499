// Persistent-object XML storage: every element of a "Document" made into an object by its label and id, its
// owner and file-reference attributes read, its reference lists resolved, and the graph stored again.
#include "FuzzSupport.h"
#include "platform/foundation/Exception.h"
#include "winimport/PersistentObjectStorage.h"
#include "winimport/QXPersistentObject.h"
#include "winimport/QXPersistentObjectManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::Error error;
    auto document = platform::XMLDocument::withData(platform::Data(data, size), platform::XMLNodeOptionsNone, &error);
    if (!document || !document.rootElement())
        return 0;
    QXPersistentObjectManager pom(QXPersistentObjectManager::winDocumentImportFactory());
    std::vector<std::shared_ptr<QXPersistentObject>> objects;
    for (const auto& element : document.rootElement().childElements()) {
        try {
            if (auto object = persistentObjectForObjectId(document, element.attributeValue("OId").value_or(""), &pom))
                objects.push_back(object);
            loadArrayForAttributeName(element, "List", &pom);
        } catch (const platform::InternalInconsistencyException&) {
            // An owner that names no object is refused by assertion, as documented.
        }
    }
    platform::XMLDocument written(platform::XMLElement("Document"));
    for (const auto& object : objects)
        if (pom.storageLabelForClassName(object->className()))
            storePersistentObject(written, *object, &pom, false);
    written.XMLData();
    return 0;
}
