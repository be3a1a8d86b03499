#pragma once

#include "canvas/QXSelection.h"
#include "platform/foundation/Data.h"
#include "platform/ui/Pasteboard.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class QXDocumentNode;

// Private pasteboard types of copied nodes. The two markers carry "Local pasteboard"; the archive carries the
// copied nodes as a native package so that another process can paste them; the token names the copy that the
// markers stand for, so that a process tells its own copy from another one's.
inline constexpr const char QXSelectionPboardType[] = "QXSelectionPboardType";
inline constexpr const char QXStylesPboardType[] = "QXStylesPboardType";
inline constexpr const char QXAttachmentsPboardType[] = "QXAttachmentsPboardType";
inline constexpr const char QXSelectionArchivePboardType[] = "QXSelectionArchivePboardType";
inline constexpr const char QXClipboardTokenPboardType[] = "QXClipboardTokenPboardType";
inline constexpr const char QXLocalPasteboardMarker[] = "Local pasteboard";

// The application's clipboard of copied nodes, shared by every document window: detached clones of what was
// copied, the packed bytes of their "local:" targets, and the layout the copy was made in.
class QXClipboard : public platform::PasteboardOwner {
public:
    static QXClipboard& shared();
    static std::shared_ptr<QXClipboard> sharedPointer();

    // Clones the nodes (connections and task links among them pointing at the clones) and keeps the document's
    // bytes of every "local:" target they refer to, keyed by the target value. A new token names the copy.
    void saveNodes(const QXSelection::Nodes& nodes, QXDocumentNode* document);
    // A fresh clone of the saved nodes on every call.
    QXSelection::Nodes restoreNodes() const;
    bool isEmpty() const { return m_nodes.empty(); }
    std::optional<platform::Data> savedResourceForReference(const std::string& targetValue) const;
    void saveSourceLayoutName(const std::string& name) { m_sourceLayoutName = name; }
    const std::string& savedSourceLayoutName() const { return m_sourceLayoutName; }
    const std::string& token() const { return m_token; }
    void clear();

    // The saved nodes as a native package (root branches and floating nodes of an otherwise empty document).
    std::optional<platform::Data> archivedData() const;
    // Replaces the contents by those of an archive; false (and nothing changed) for bytes that are no archive.
    bool restoreFromArchivedData(const platform::Data& data, const std::string& token);

    // Writes the archive when another program asks for it.
    void pasteboardProvideDataForType(platform::Pasteboard& pasteboard, const std::string& type) override;

    // Copies of the nodes; references among them (connections, task links) point at the copies.
    static QXSelection::Nodes cloneNodes(const QXSelection::Nodes& nodes);

private:
    QXSelection::Nodes m_nodes;
    std::map<std::string, platform::Data> m_resources;
    std::string m_sourceLayoutName;
    std::string m_token;
};
