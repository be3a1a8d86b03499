#include "model/QXDocumentNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <cstdio>
#include <memory>

// Writes the converter's blank native package, made through the document model, to the given path.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: makeconvertertemplate OUT\n");
        return 2;
    }
    platform::Error error;
    auto document = std::make_shared<QXDocumentNode>();
    auto data = document->zipData(&error);
    if (!data || !data->writeToFile(argv[1], true, &error)) {
        std::fprintf(stderr, "makeconvertertemplate: cannot save '%s': %s\n", argv[1],
                     error.localizedDescription().c_str());
        return 1;
    }
    return 0;
}
