/*
 * Loads a rich-text note with its pictures and turns the RTF into attributed text on request.
 * Loading keeps the RTF bytes unparsed, so a damaged note shows up only in attributedString, not
 * as a load failure.
 */
#include "winimport/QXWINInternalTextObjectRes.h"

#include "winimport/QXFileHandle.h"

#include "platform/foundation/Bundle.h"
#include "platform/text/RTFReader.h"

std::optional<platform::AttributedString>
QXWINInternalTextObjectRes::attributedString(platform::DocumentAttributes* documentAttributes,
                                             std::optional<std::string>* errString) const {
    if (errString)
        errString->reset();
    if (m_terRtfText) {
        // Parsed into a local first, so the caller's attributes stay untouched when reading fails.
        platform::DocumentAttributes attributes;
        auto text = platform::RTFReader::read(*m_terRtfText, &attributes);
        if (!text) {
            if (errString)
                *errString = platform::localizedString("PartialImport_Bad_TextNote_Msg");
            return std::nullopt;
        }
        if (documentAttributes)
            *documentAttributes = attributes;
        return platform::AttributedString(*text);
    }
    // Reached only without "TerRtfText". A note with no text in any form returns none and leaves
    // the error empty, which tells it from a failure.
    if (errString && (m_hasTerText || m_hasObjectRtfText))
        *errString = platform::localizedString("PartialImport_Old_TextNote__Msg");
    return std::nullopt;
}

bool QXWINInternalTextObjectRes::loadFromStorage(QXBasePersistentStorage& storage) {
    m_hasObjectRtfText = storage.hasPropertyWithName("ObjectRtfText");
    m_terRtfText =
        storage.hasPropertyWithName("TerRtfText") ? storage.loadBinaryDataWithPropertyName("TerRtfText") : std::nullopt;
    m_hasTerText = storage.hasPropertyWithName("TerText");
    int32_t count = 0;
    // A count of 2 reads the properties ending in _0 and _1; 0 just empties the map.
    if (storage.loadLong(count, "FileHandleCount")) {
        m_pictures.clear();
        for (int32_t i = 0; i < count; ++i) {
            const std::string index = std::to_string(i);
            int32_t pictureId = 0;
            if (!storage.loadLong(pictureId, "FileHandlePictureId_" + index))
                return false;
            auto handle =
                std::dynamic_pointer_cast<QXFileHandle>(storage.loadObjectRefWithPropertyName("FileHandle_" + index));
            if (!handle)
                return false;
            // Keyed by picture id, so a repeated id replaces the earlier entry. The reference is
            // held weakly here.
            m_pictures[pictureId] = {handle, storage.loadStringWithPropertyName("ImageFileHyperlink_" + index)};
        }
    }
    return QXWINObjectRes::loadFromStorage(storage);
}
