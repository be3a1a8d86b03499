/*
 * Helpers for moving paths, file bytes and XML attributes between the two packages, each
 * tolerating absent input where its callers may have none.
 */
#include "converter/zvdx/ZV3Support.h"

#include "converter/CVTUtilities.h"
#include "core/CLData.h"
#include "core/CLFileManager.h"
#include "core/CLFileWrapper.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLElement.h"

namespace zv3support {

CLString* absolutePath(CLString* path) {
    if (!path)
        return nullptr;
    path = path->stringByStandardizingPath();
    if (!path->isAbsolutePath())
        path = path->absolutePathWithLocation(CLFileManager::defaultManager()->currentDirectoryPath());
    return path;
}

// The bytes are copied into a new data object, so the copy does not depend on the source wrapper's
// buffer. A missing file or one without contents gives null.
CLFileWrapper* copyOf(CLFileWrapper* file, cl_string name) {
    CLData* data = file ? file->regularFileContents() : nullptr;
    if (!data)
        return nullptr;
    CLFileWrapper* copy =
        CLFileWrapper::alloc()->initRegularFileWithContents(CLData::dataWithData(data))->autorelease();
    if (!name.isNull()) {
        copy->setPreferredFilename(name);
        copy->setFilename(name);
    }
    return copy;
}

std::string bytesOf(CLData* data) {
    // The explicit length keeps zero bytes inside binary data, which a plain C string conversion
    // would cut off.
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string();
}

CLData* dataOf(const std::string& bytes) {
    return CLData::dataWithBytesLength(bytes.data(), bytes.size());
}

void dropCachedBytes(CLFileWrapper* file) {
    // The cast yields null for a null file and for other wrapper kinds, so both are left alone.
    if (auto* zip = dynamic_cast<CLZipFileWrapper*>(file))
        zip->resetCachedContents();
}

void copyAttribute(XMLElement* from, const char* name, XMLElement* to, const char* as) {
    if (CLString* value = from->stringValueForAttributeName(name))
        cvt::setAttribute(to, value, as);
}

} // namespace zv3support
