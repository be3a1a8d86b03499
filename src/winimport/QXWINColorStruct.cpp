/*
 * Reads one colour of a view from two storage properties, trying the palette id first; a palette
 * result carries no colour yet and has to be resolved later.
 */
#include "winimport/QXWINColorStruct.h"

#include "winimport/QXBasePersistentStorage.h"

#include "utilities/RawRepresentation.h"

QXWINColorStruct QXWINColorStruct::loadColorPair(QXBasePersistentStorage& storage, const std::string& stem) {
    int32_t id = 0;
    if (storage.loadLong(id, stem + "ColorID"))
        return QXWINColorStruct(true, static_cast<uint32_t>(id), std::nullopt);
    int32_t raw = 1;
    storage.loadLong(raw, stem + "ColorValue");
    return QXWINColorStruct(false, 0, colorWithRawARGB(static_cast<uint32_t>(raw)));
}
