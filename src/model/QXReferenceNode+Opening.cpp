/*
 * Opens what a reference points at and brings back edits made in the file that was handed out.
 * execute() decides by type, then by the target's location, and returns a result that tells what
 * happened. A packed entry is first written to a private copy whose path and date are remembered.
 * takeBackExternalCopy() later compares that date and stores changed bytes in the document;
 * writeReferenceAttributes() calls it before writing anything. Window work goes through the
 * installed host, or through a neutral one.
 */
#include "model/QXReferenceNode.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceHost.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"

#include <cstring>
#include <filesystem>

namespace {

std::shared_ptr<QXReferenceHost>& installedHost() {
    static std::shared_ptr<QXReferenceHost> host;
    return host;
}

std::optional<platform::Date> modificationDateOf(const std::string& path) {
    if (auto attributes = platform::FileManager::defaultManager().attributesOfItem(path))
        return attributes->modificationDate;
    return std::nullopt;
}

// Escapes what may not stand in an address (spaces, controls, bytes of UTF-8 sequences and a few
// delimiters); reserved characters and escapes already present stay as they are.
std::string withPercentEscapes(const std::string& address) {
    std::string escaped;
    // The bytes must be unsigned: as signed values the two bytes of "é" would be negative and
    // print as more than two digits. Here they become "%C3%A9", and "a b" becomes "a%20b".
    for (unsigned char c : address) {
        if (c <= 0x20 || c >= 0x7f || std::strchr("\"<>\\^`{|}", c))
            escaped += platform::format("%%%02X", c);
        else
            escaped += char(c);
    }
    return escaped;
}

} // namespace

void QXReferenceNode::setHost(std::shared_ptr<QXReferenceHost> host) {
    installedHost() = std::move(host);
}

QXReferenceHost& QXReferenceNode::host() {
    static QXReferenceHost neutral;
    return installedHost() ? *installedHost() : neutral;
}

std::string QXReferenceNode::temporaryDirectory() const {
    return QXReferenceOpener::privateCopyFolder(uniqueId());
}

void QXReferenceNode::setExternalPath(const std::string& path) {
    m_externalPath.clear();
    m_externalModifiedDate.reset();
    // An empty path ends here with both fields cleared, so the copy is forgotten without a
    // notification.
    if (path.empty())
        return;
    m_externalPath = path;
    m_externalModifiedDate = modificationDateOf(path);
    notifyPropertyChange("externalPath");
}

void QXReferenceNode::takeBackExternalCopy() const {
    QXDocumentNode* document = documentNode();
    if (m_externalPath.empty() || !document || !QXDocumentNode::isInternalResource(m_targetRef))
        return;
    const auto date = modificationDateOf(m_externalPath);
    // Any difference counts, even an older date. A copy that is gone has no date and leaves the
    // entry alone.
    if (!date || date == m_externalModifiedDate)
        return;
    platform::Data data;
    if (!platform::Data::readFile(m_externalPath, data))
        return;
    document->disableUndo();
    // For "local:Resources/a.png" the entry name passed on is "a.png".
    const bool stored = document->setInternalResourceForName(
        data, std::filesystem::path(m_targetRef.substr(std::string("local:").size())).filename().string());
    document->enableUndo();
    // The date moves on only after a successful store, so a failed one is tried again at the next
    // call.
    if (stored)
        m_externalModifiedDate = date;
}

std::string QXReferenceNode::packedFileCopy() {
    // An existing copy is reused, because writing a new one could lose edits not yet taken back.
    if (!m_externalPath.empty()) {
        if (platform::FileManager::defaultManager().fileExists(m_externalPath))
            return m_externalPath;
        setExternalPath({});
    }
    auto data = targetData();
    if (!data)
        return {};
    const std::string path = QXReferenceOpener::writePrivateCopy(*data, temporaryDirectory(), targetText());
    if (!path.empty())
        setExternalPath(path);
    return path;
}

std::string QXReferenceNode::targetText() const {
    auto value = targetValue();
    auto* text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

QXReferenceOpener::Result QXReferenceNode::openPath(const std::string& path) {
    return QXReferenceOpener::openFile(path);
}

QXReferenceOpener::Result QXReferenceNode::execute() {
    using Result = QXReferenceOpener::Result;
    const bool packed = QXDocumentNode::isInternalResource(m_targetRef);
    if (m_type == QXReferenceAttachment && m_subtype == QXAttachmentPicture) {
        // A moved file is looked for beside the document even when the target names a path.
        std::string path = packed ? packedFileCopy() : locateFileWithPath(targetText());
        if (path.empty())
            path = locateFileWithPath(targetText());
        return openPath(path);
    }
    if (m_type == QXReferenceTextNote) {
        auto self = std::static_pointer_cast<QXReferenceNode>(shared_from_this());
        // The captured pointer keeps the node alive until the run loop calls back. The result is
        // returned before the editor is asked to open.
        platform::RunLoop::main().performAfterDelay(
            this, [self] { host().openTextNoteEditorWithReference(self); }, 0.0);
        return Result::ShownNote;
    }
    // A bare path may have gained its file since the last check, and updateLocation() then turns
    // it into a "file:" target.
    if (m_location == QXTargetOther)
        updateLocation();
    switch (m_location) {
    case QXTargetFile:
        return openPath(locateFileWithPath(targetText()));
    case QXTargetURL:
    case QXTargetMail:
        return QXReferenceOpener::openURL(withPercentEscapes(m_targetRef));
    case QXTargetLocal: {
        std::string path;
        if (packed) {
            path = packedFileCopy();
            if (path.empty())
                path = m_targetRef;
        } else if (auto data = targetData()) {
            // This copy is not recorded in m_externalPath, so each opening writes it anew.
            path = QXReferenceOpener::writePrivateCopy(*data, temporaryDirectory(), targetText());
        }
        return openPath(path);
    }
    case QXTargetBranch: {
        auto value = targetValue();
        auto* node = std::get_if<std::shared_ptr<QXNode>>(&value);
        if (!node || !*node)
            return Result::Nothing;
        host().selectNode(*node);
        return Result::Opened;
    }
    default:
        return Result::Nothing;
    }
}
