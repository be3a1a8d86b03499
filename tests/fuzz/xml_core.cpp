// The core library's XML reader and XPath: a document that parses is queried, written and parsed again.
// The first line of the input, when it starts with "xpath:", is the query. Nothing may escape.
#include "core/CLArray.h"
#include "core/CLAutoreleasePool.h"
#include "core/CLData.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string query = "//*[@id]|//text()";
    if (text.starts_with("xpath:")) {
        const size_t end = text.find('\n');
        query = text.substr(6, end == std::string::npos ? std::string::npos : end - 6);
        text = end == std::string::npos ? std::string() : text.substr(end + 1);
    }
    CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
    try {
        CLData* bytes = CLData::dataWithBytesLength(text.data(), text.size());
        if (XMLDocument* document = XMLDocument::alloc()->initWithDataOptionsError(bytes, 0, nullptr)) {
            document->autorelease();
            if (query.find('\0') == std::string::npos)
                document->nodesForXPathError(query.c_str(), nullptr);
            if (CLData* written = document->XMLData())
                XMLDocument::alloc()->initWithDataOptionsError(written, 0, nullptr)->autorelease();
        }
    } catch (...) {
        // The core library reports refused input by its exceptions; they are its answer, not a fault.
    }
    pool->release();
    return 0;
}
