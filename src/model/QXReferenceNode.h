#pragma once

#include "model/QXNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/graphics/Image.h"
#include "utilities/QXReferenceOpener.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <variant>

class QXDocumentServices;
class QXReferenceHost;

// Reference kinds (type).
enum QXReferenceType : int32_t {
    QXReferenceAttachment = 0,
    QXReferenceTextNote = 1,
    QXReferencePicture = 2,
    QXReferenceConnection = 3,
};

// Attachment subtypes, and the two comment subtypes.
enum QXAttachmentType : int32_t {
    QXAttachmentNone = 0,
    QXAttachmentFolder = 1,
    QXAttachmentFile = 2,
    QXAttachmentWeb = 3,
    QXAttachmentMail = 4,
    QXAttachmentText = 5,
    QXAttachmentPicture = 6,
    QXAttachmentVideo = 7,
    QXAttachmentSound = 8,
    QXAttachmentFlash = 9,
    QXCommentPlainText = 10,
    QXCommentRichText = 11,
};

// Kinds of target, taken from the target's prefix.
enum QXTargetLocation : int32_t {
    QXTargetOther = 0,
    QXTargetFile = 1,     // "file:"
    QXTargetURL = 2,      // "http:", "https:", "ftp:"
    QXTargetMail = 3,     // "mailto:"
    QXTargetLocal = 4,    // "local:" package entry
    QXTargetMMC = 5,      // "mmc:" media-library item
    QXTargetBranch = 6,   // "branch:"
    QXTargetResource = 7, // "resource:"
    QXTargetCalendar = 8, // "calendar:"
    QXTargetTask = 9,     // "task:"
    QXTargetRelation = 10 // "relation:"
};

// What a target resolves to: nothing, a text (path, address, URL, entry name) or a node of the document.
using QXTargetValue = std::variant<std::monostate, std::string, std::shared_ptr<QXNode>>;

// What a branch points to: an attachment, a text note, a picture, a connection, an icon item or a task-resource
// reference. The target is one string with a scheme prefix; its location is kept in step with it.
class QXReferenceNode : public QXNode {
public:
    QXReferenceNode();
    QXReferenceNode(const QXReferenceNode& other);
    // The copy, with its copied children given the copy as parent.
    std::shared_ptr<QXNode> copy() const override;

    static std::shared_ptr<QXReferenceNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                 platform::Error* error = nullptr) {
        return readNode<QXReferenceNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    // "reference" with title, flags, kind, target and the related link as "link".
    platform::XMLElement XMLElement() const override { return writtenElement(); }
    void writeXMLElement(platform::XMLWriter& writer, const std::string& name = {}) const override;

    bool isReference() const override { return true; }
    bool isAttachment() const override { return m_type == QXReferenceAttachment; }

    // The stored title (comments make one when it is missing).
    virtual std::string title() { return m_title; }
    const std::string& storedTitle() const { return m_title; }
    std::string narrationString() const { return m_title; }
    int32_t type() const { return m_type; }
    int32_t subtype() const { return m_subtype; }
    bool includeInExport() const { return m_includeInExport; }
    bool htmlOpenInNewWindow() const { return m_htmlOpenInNewWindow; }
    bool htmlShowAsButton() const { return m_htmlShowAsButton; }
    const std::string& targetRef() const { return m_targetRef; }
    const std::shared_ptr<QXReferenceNode>& relatedLink() const { return m_relatedLink; }
    int32_t targetLocation() const { return m_location; }
    bool packAsReference() const { return m_packAsReference; }
    void setPackAsReference(bool flag) { m_packAsReference = flag; }
    // The written-out copy of a packed file. Setting a path records the file's modification date with it and
    // announces "externalPath"; an empty path drops both.
    const std::string& externalPath() const { return m_externalPath; }
    void setExternalPath(const std::string& path);
    std::optional<platform::Date> externalModifiedDate() const { return m_externalModifiedDate; }
    void setExternalModifiedDate(std::optional<platform::Date> date) { m_externalModifiedDate = date; }

    // The localized "(untitled)", for views.
    static std::string defaultTitle();

    virtual void setTitle(const std::string& title);
    void setType(int32_t type);
    void setSubtype(int32_t subtype);
    void setIncludeInExport(bool flag);
    void setHtmlOpenInNewWindow(bool flag);
    void setHtmlShowAsButton(bool flag);
    void setTargetRef(const std::string& target);
    // The old link loses its parent, the new one gets this reference.
    virtual void setRelatedLink(const std::shared_ptr<QXReferenceNode>& link);
    // The related link, made first when there is none.
    std::shared_ptr<QXReferenceNode> addRelatedLink();
    // A "file:" target for a bare or "file:" path; nothing for other targets.
    virtual void setFilePath(const std::string& path);

    // Targets.
    static int32_t locationForTargetRef(const std::string& target);
    // The attachment subtype of a file extension from the bundle's "RefFileTypes.plist" (case-insensitive): 6
    // IMAGE, 7 VIDEO, 8 SOUND, 9 FLASH, 5 TEXT, 2 any other category or none (QXReferenceNode+TypeManager.cpp).
    static int32_t referenceTypeForFileType(const std::string& extension);
    // The target of that location for the text: the prefix is put in front unless present; location 2 keeps a
    // valid URL unchanged and gives none for text that is no URL; other locations keep the text.
    static std::optional<std::string> targetRefWithLocationReference(int32_t location, const std::string& text);
    // The text after the first ":" unless the colon is last; else the whole target.
    std::string targetReferenceId() const;
    QXTargetValue targetValueWithDocumentNode(QXDocumentNode* document) const;
    QXTargetValue targetValue() const { return targetValueWithDocumentNode(documentNode()); }

    // Whether the reference handles any document-wide message. A plain reference handles none, so it stays
    // off the document's observers: thousands of task-link references would otherwise be called, to no
    // effect, for every change in the document.
    virtual bool observesDocument() const { return false; }

    // Pictures and comments are tied to a node; others have none.
    virtual QXNode* floatingTargetNode() { return nullptr; }
    virtual void setFloatingTargetNode(QXNode* /*node*/) {}

    // The style attributes a copy takes from its source: those its document keeps for it, else its saved ones.
    static QXSavedStyleAttributes styleAttributesOf(const QXNode& source);

    // Names of the application images for a kind and an attachment subtype; empty for others.
    static std::string iconForType(int32_t type);
    static std::string iconForAttachmentType(int32_t subtype);
    std::string referenceIcon() const;
    std::string description() const;

    // Sends notifiedOfReferenceNodeDidChangeProperty; subclasses send their own message after it.
    virtual void notifyPropertyChange(const std::string& key);

    void validateContent() override;
    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;

    // Packed files and the bytes behind a target (QXReferenceNode+Packing.cpp).
    // "local:" targets: the document's entry, or the kept bytes while detached; "file:" targets: the located file;
    // "mmc:" targets: the media item's file.
    std::optional<platform::Data> targetData() const;
    // The path of an existing file for the path; the path as given when none is found.
    std::string locateFileWithPath(const std::string& path) const;
    void packResource();
    void unpackResource();

    // Opening (QXReferenceNode+Opening.cpp). Files open in the desktop's program for them after a
    // confirmation, addresses in its handler; a packed file opens as a private copy that is taken back into
    // the package when the document is written after the copy changed. The host installed by the application
    // shows text notes and selects branches; without one those do nothing.
    virtual QXReferenceOpener::Result execute();
    static void setHost(std::shared_ptr<QXReferenceHost> host);
    static QXReferenceHost& host();
    // The private folder for this reference's copies, made when missing; empty when it cannot be made.
    std::string temporaryDirectory() const;
    QXSavedData dependedResources() const override;
    // The package entries the target names: the entry of a "local:" target, none for others.
    virtual std::vector<std::string> packageEntryNames() const;

protected:
    // Gives copied children this node as their parent; copy() calls it once the copy is shared.
    virtual void adoptCopiedChildren();
    // The attributes every reference writes, on the element the writer has open; the title among them
    // unless it is left out.
    void writeReferenceAttributes(platform::XMLWriter& writer, bool withTitle = true) const;
    // The related link as a "link" child of the open element.
    void writeRelatedLink(platform::XMLWriter& writer) const;
    // A whole element `name` of those attributes and the link.
    void writeReferenceElement(platform::XMLWriter& writer, const std::string& name) const;
    // Stores without undo or announcement.
    void setStoredTitle(std::string title) { m_title = std::move(title); }
    void setStoredType(int32_t type) { m_type = type; }
    void setStoredSubtype(int32_t subtype) { m_subtype = subtype; }
    void setStoredTargetRef(std::string target);
    // The document's services, or the neutral ones.
    QXDocumentServices& services() const;
    // The saved style attributes are handed to the document and dropped; the document's are kept again.
    void restoreStyleAttributes();
    void saveStyleAttributes();
    // Pictures and icon items: the image decoded from the target into `cache`, else the "notfound" image
    // (not kept) when there is a target or target data, else none.
    std::optional<platform::Image> imageFromTarget(std::optional<platform::Image>& cache) const;
    // Stores image bytes as the package entry `name` (attached) or under `savedKey` (detached), then points the
    // target at the entry.
    void storePictureData(const platform::Data& data, const std::string& name, const std::string& savedKey);
    // Opens the path (a missing one is reported).
    static QXReferenceOpener::Result openPath(const std::string& path);
    // The target value as text; empty for node values.
    std::string targetText() const;

private:
    void updateLocation();
    // Counts the package entries of the target in the document while attached (see retainPackageEntry).
    void retainPackageEntries();
    void releasePackageEntries();
    // A live written-out copy of the packed target, else a fresh one; empty when it cannot be written.
    std::string packedFileCopy();
    // Puts an edited written-out copy back into the package.
    void takeBackExternalCopy() const;
    void registerFileFolder();
    void unregisterFileFolder();
    std::string valueToWrite() const;

    int32_t m_type = QXReferenceAttachment;
    int32_t m_subtype = QXAttachmentNone;
    std::string m_title;
    std::string m_targetRef;
    int32_t m_location = QXTargetOther;
    std::shared_ptr<QXReferenceNode> m_relatedLink;
    bool m_includeInExport = true;
    bool m_htmlOpenInNewWindow = false;
    bool m_htmlShowAsButton = false;
    bool m_packAsReference = false;
    std::string m_externalPath;
    mutable std::optional<platform::Date> m_externalModifiedDate;
    // The entries counted in the document, released as they were counted.
    std::vector<std::string> m_retainedEntries;
};
