#pragma once

#include "winimport/QXWINObjectRes.h"

#include "platform/text/AttributedString.h"

#include <map>

class QXFileHandle;

// One picture inside a rich-text note: its file reference and hyperlink.
struct QXTextNoteImageFileInfo {
    std::weak_ptr<QXFileHandle> imageFileHandle;
    std::optional<std::string> imageHyperLink;
};

// A rich-text note.
class QXWINInternalTextObjectRes : public QXWINObjectRes {
public:
    QX_PERSISTENT_CLASS(QXWINInternalTextObjectRes)

    // The note read from its RTF, with the RTF's document attributes; none with an error text when the RTF
    // does not read, or (with the text of the old forms' key) when only an older form is stored.
    std::optional<platform::AttributedString> attributedString(platform::DocumentAttributes* documentAttributes,
                                                               std::optional<std::string>* errString) const;
    const std::map<int32_t, QXTextNoteImageFileInfo>& pictures() const { return m_pictures; }

    // No when a picture that "FileHandleCount" announces lacks its id or its file reference.
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    bool m_hasObjectRtfText = false, m_hasTerText = false;
    std::optional<platform::Data> m_terRtfText;
    std::map<int32_t, QXTextNoteImageFileInfo> m_pictures;
};
