#pragma once

#include "model/QXNode.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Image.h"
#include "platform/xml/XMLDocument.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class HSBroadcaster;
class HSDateTimeFormatter;
class HSZipArchive;
class QXBibliographySourceNode;
class QXBranchNode;
class QXCitationNode;
class QXCommentNode;
class QXDocumentIconsStorage;
class QXDocumentServices;
class QXFilterSetNode;
class QXIconNode;
class QXLayoutNode;
class QXLegendNode;
class QXPictureNode;
class QXPMEngine;
class QXProjectNode;
class QXReferenceNode;
class QXStyleSheetNode;
class QXTaskResourceNode;

// The root of one document in memory. It owns the top-level collections, is the document every attached node
// points to (itself included), owns the broadcaster through which every model change is announced, decides
// whether undo steps are recorded and keeps the descriptive properties. It keeps no registry of its nodes:
// lookups by identifier walk the collections.
class QXDocumentNode : public QXNode {
public:
    // Save options.
    static constexpr uint32_t SavePackLinkedFiles = 1;
    static constexpr uint32_t SaveWriteOutPackedFiles = 4;

    QXDocumentNode();
    QXDocumentNode(const QXDocumentNode&) = delete;
    ~QXDocumentNode() override;

    // Copying a document node is not supported: a programming error.
    std::shared_ptr<QXNode> copy() const override;
    // A document node has no parent: a non-null parent is a programming error, null changes nothing.
    void setParentNode(QXNode* parent) override;
    bool isDocument() const override { return true; }
    int64_t length() const { return 0; }
    std::string narrationString() const { return documentName(); }

    // A fresh identifier of 32 hexadecimal digits.
    static std::string generateUniqueId();

    // Change fan-out. Null while the node is being freed or viewing; made on first use, with the document
    // node as its first observer.
    HSBroadcaster* observers() const override;
    // Registers or removes an observer of every message, whatever node sends it.
    void addToObservers(const std::shared_ptr<HSObserver>& observer);
    void removeFromObservers(const HSObserver* observer);
    void notifyPropertyChange(const std::string& key);
    bool viewing() const { return m_viewing; }
    void setViewing(bool viewing) { m_viewing = viewing; }
    bool loading() const { return m_loading; }
    // Also disables or enables the broadcaster when it exists.
    void setLoading(bool loading);

    // The document's own reactions to its broadcaster.
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& property) override;
    void notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode* node, const std::string& property) override;

    // Undo. undoManager is null while the node is being freed or while a disableUndo is unmatched.
    void setUndoManager(std::shared_ptr<platform::UndoManager> undo) { m_undo = std::move(undo); }
    platform::UndoManager* undoManager() const;
    void disableUndo() { ++m_undoDisabled; }
    // More enableUndo than disableUndo calls is a programming error.
    void enableUndo();

    // Descriptive properties. The getters give a default while unset; the setters record undo under "_" names
    // and notify the property's key.
    std::string userName() const;
    void setUserName(const std::string& value);
    std::string documentTitle() const;
    void setDocumentTitle(const std::string& value);
    std::string documentSubject() const;
    void setDocumentSubject(const std::string& value);
    std::string documentCompany() const;
    void setDocumentCompany(const std::string& value);
    std::string documentManager() const;
    void setDocumentManager(const std::string& value);
    std::string documentCategory() const;
    void setDocumentCategory(const std::string& value);
    std::string documentKeywords() const;
    void setDocumentKeywords(const std::string& value);
    std::string documentComments() const;
    void setDocumentComments(const std::string& value);

    // The working file's name without extension; else the first root branch's title on one line; else "".
    std::string documentName() const;
    // The stored date; else the working file's date, which is then kept; else now.
    platform::Date modificationDate() const;
    void setModificationDate(std::optional<platform::Date> date) { m_modificationDate = date; }
    const std::string& workingPath() const { return m_workingPath; }
    void setWorkingPath(const std::string& path) { m_workingPath = path; }
    bool isDocumentPacked() const { return m_packed; }
    void setDocumentPacked(bool packed) { m_packed = packed; }
    uint32_t saveOptions() const { return m_saveOptions; }
    void setSaveOptions(uint32_t options) { m_saveOptions = options; }
    bool isBaseTemplate() const { return m_isBaseTemplate; }
    bool isStyleTemplate() const { return m_isStyleTemplate; }
    // A process-unique tag for the spelling checker, made on first call.
    int64_t spellDocumentTag() const;

    // The root collections as they are.
    const std::vector<std::shared_ptr<QXBranchNode>>& rootBranches() const { return m_branches; }
    const std::vector<std::shared_ptr<QXPictureNode>>& pictures() const { return m_pictures; }
    const std::vector<std::shared_ptr<QXCommentNode>>& comments() const { return m_comments; }
    const std::vector<std::shared_ptr<QXIconNode>>& iconItems() const { return m_iconItems; }
    const std::vector<std::shared_ptr<QXTaskResourceNode>>& taskResources() const { return m_taskResources; }

    // --- Branches and references: root collections, icon items and lookups (QXDocumentNode+Branches.cpp) ---
    // What other parts of the application provide to nodes; the neutral services while none are installed.
    QXDocumentServices& services() const;
    void setServices(std::shared_ptr<QXDocumentServices> services) { m_services = std::move(services); }
    static QXDocumentServices& neutralServices();
    // Drops a root branch, floating picture or comment, or icon item that moves away.
    void detachChildNode(QXNode* child) override;

    // The root-branch list; undo steps restore the whole old list.
    void setBranches(const std::vector<std::shared_ptr<QXBranchNode>>& branches);
    // For readers that build the tree in order while the document loads: the new root goes last, without undo.
    void appendReadBranch(const std::shared_ptr<QXBranchNode>& branch);
    void addRootBranch(const std::shared_ptr<QXBranchNode>& branch);
    // Nothing for null, a branch that is already a root branch or an index below -1; -1 or past the end appends.
    void insertRootBranchAtIndex(const std::shared_ptr<QXBranchNode>& branch, int64_t index);
    void removeRootBranch(const std::shared_ptr<QXBranchNode>& branch);
    void setPictures(const std::vector<std::shared_ptr<QXPictureNode>>& pictures);
    void addPicture(const std::shared_ptr<QXPictureNode>& picture);
    void removePicture(const std::shared_ptr<QXPictureNode>& picture);
    void setComments(const std::vector<std::shared_ptr<QXCommentNode>>& comments);
    // The comment is made plain text.
    void addComment(const std::shared_ptr<QXCommentNode>& comment);
    void removeComment(const std::shared_ptr<QXCommentNode>& comment);
    void setIconItems(const std::vector<std::shared_ptr<QXIconNode>>& items);
    void addIconItem(const std::shared_ptr<QXIconNode>& item);
    void removeIconItem(const std::shared_ptr<QXIconNode>& item);
    // Pictures and comments; nothing for other nodes.
    void addFloatingNode(const std::shared_ptr<QXNode>& node);
    void removeFloatingNode(const std::shared_ptr<QXNode>& node);

    // Lookups by identifier; the first match in list order.
    std::shared_ptr<QXNode> nodeForId(const std::string& identifier);
    std::shared_ptr<QXBranchNode> branchForId(const std::string& identifier) const;
    std::shared_ptr<QXPictureNode> pictureForId(const std::string& identifier) const;
    std::shared_ptr<QXCommentNode> commentForId(const std::string& identifier) const;
    std::shared_ptr<QXIconNode> iconItemForId(const std::string& identifier) const;
    void removeIconItemForId(const std::string& identifier);
    // Every branch in document order (root branch, then its descendants in pre-order); cached.
    const std::vector<std::shared_ptr<QXBranchNode>>& allBranches();
    // 1-based position in allBranches; 0 for a branch that is not there.
    int64_t entryForBranch(const QXBranchNode* branch);
    // Null outside 1 to the count.
    std::shared_ptr<QXBranchNode> branchAtEntry(int64_t entry);
    std::vector<std::shared_ptr<QXPictureNode>> picturesLinkedTo(const QXNode* node) const;
    std::vector<std::shared_ptr<QXCommentNode>> commentsLinkedTo(const QXNode* node) const;
    // The pictures, then the comments.
    std::vector<std::shared_ptr<QXNode>> nodesLinkedTo(const QXNode* node) const;

    // Icon names shown by branches, in order of first appearance.
    std::vector<std::string> allIcons();
    // The document's icon storage (the library with the document's own icons first), made on first use.
    std::shared_ptr<QXDocumentIconsStorage> iconStorage();
    static std::vector<std::string> supportedIconTypes() { return {"ico"}; }
    // A new icon item for the image, packed as a new entry (converted to ICO when its type is not supported);
    // null without name, data or type.
    std::shared_ptr<QXIconNode> addIconNameImageDataTypeInfo(const std::string& name, const platform::Data& data,
                                                             const std::string& type);

    int64_t countOfBranches() const override;
    int64_t countOfWords() const override;
    int64_t countOfChars() const override;
    int64_t countOfCharsNoSpaces() const override;
    // --- end of branches and references ---

    // --- Styles: style sheets, layouts, numbering, shown branch data, custom styles of nodes, view state
    // (QXDocumentNode+Styles.cpp).
    // The document sheet ("document.styles.xml"), made on first call.
    const std::shared_ptr<QXStyleSheetNode>& styleSheet();
    // The sheet shared by the five map layouts ("shared.styles.xml"); null for other layouts.
    std::shared_ptr<QXStyleSheetNode> sharedStyleSheetForLayoutName(const std::string& layoutName);
    // The same sheet if it was made already; never makes it (a sheet made is saved with the document).
    QXStyleSheetNode* madeSharedStyleSheetForLayoutName(const std::string& layoutName) const;
    // "shared" for the five map layout names and "shared" itself; none otherwise.
    static std::optional<std::string> nameOfSharedStyleSheetForLayoutName(const std::string& layoutName);
    std::shared_ptr<QXLayoutNode> layoutForName(const std::string& layoutName);
    const std::map<std::string, std::shared_ptr<QXLayoutNode>>& layouts() const { return m_layouts; }
    // Tags 0 to 7: "mindmap", "topdown", "leftright", "outline", "timeline", "topdownright", "rightleft", "gantt".
    static const std::string& layoutNameForLayout(int64_t tag);
    // Asked by every branch cell a layout reloads: remembered until a style value or the sheets change.
    int32_t documentNumbering();
    void setDocumentNumbering(int64_t numbering);
    int64_t documentNumberingStartLevel();
    void setDocumentNumberingStartLevel(int64_t level);
    void setShowAllBranchData(bool show);
    void resetShowBranchData();
    // A node's own values per sheet: layout names, ".document" and ".shared".
    QXSavedStyleAttributes styleAttributesForNode(QXNode* node);
    void setStyleAttributesForNode(const QXSavedStyleAttributes& attributes, QXNode* node);
    void clearStyleAttributesForNode(QXNode* node);
    void clearAllCastomStyleAttributes();
    // The "view" tag of the "ui-state" options, else the document style's layout.
    int64_t documentLayout();
    void setDocumentLayout(int64_t tag);
    // The branch named by "focusUID" of the "ui-state" options.
    QXNode* focusedBranch() const;
    void setFocusedBranch(QXNode* branch);
    void setStyleTemplate(bool styleTemplate) { m_isStyleTemplate = styleTemplate; }
    // What styles need of the branch tree and the package; until those land, the bodies find only the document
    // node itself, know no branches and use the kept archive when there is one.
    virtual QXNode* nodeForStyleRefId(const std::string& identifier) const;
    // nodeForStyleRefId for many identifiers in one walk; identifiers without a node are left out.
    virtual std::unordered_map<std::string, QXNode*>
    nodesForStyleRefIds(const std::unordered_set<std::string>& identifiers) const;
    virtual std::vector<QXNode*> branchNodesForStyles() const;
    virtual platform::Data styleSheetEntryData(const std::string& entryName) const;
    virtual bool storeStyleSheetXMLNamed(const platform::XMLDocument& xml, const std::string& name,
                                         platform::Error* error);
    // --- end of styles
    // ---- Filters (QXDocumentNode+Filters.cpp) ----
    // The filter set, read from "document.filters.xml" on first use; an empty set when there is no part or it
    // cannot be read.
    std::shared_ptr<QXFilterSetNode> filterSet();

    // ---- Time scale, project and tasks (QXDocumentNode+Project.cpp) ----
    // 0 standard, 1 daily, 2 weekly, 3 historic, 4 geological, 5 task management, 6 project management.
    static constexpr int32_t ProjectManagementTimeScale = 6;
    int32_t timeScaleType() const { return m_timeScaleType; }
    // Leaving project management takes the tasks and resource references from every branch; any other change
    // clears the branches' resource references and dates. One undo group restores everything.
    void setTimeScaleType(int32_t type);
    // Stores the scale alone (importers building a document): no branch is touched and no engine is made.
    void setTimeScaleTypeWithoutCreatingPMEngine(int32_t type);
    // The document's date formatter, made on first call with the format type of the time scale.
    HSDateTimeFormatter& timeScaleFormatter();
    // The project node of a project document, made on first call outside undo-disabled sections; null
    // otherwise.
    std::shared_ptr<QXProjectNode> project();
    // The scheduling engine, made on first call in a project document that is not loading or viewing; making
    // it keeps the undo history. Null until the engine exists.
    std::shared_ptr<QXPMEngine> pmEngine();
    // Project documents only: removes links whose predecessor is gone, without undo.
    void analizeAndFix();
    void updateTaskDependencies();
    // The task of every branch that has one, in document order, and their links.
    std::vector<std::shared_ptr<QXNode>> allTasks();
    std::vector<std::shared_ptr<QXNode>> allTasksRelations();
    // Null for an empty identifier.
    std::shared_ptr<QXNode> taskForId(const std::string& identifier);
    std::shared_ptr<QXNode> taskRelationForId(const std::string& identifier);
    // Task resources. Setting the list records undo, parents the resources, notifies "taskResources" and
    // brings the project's resource calendars up to date.
    std::shared_ptr<QXTaskResourceNode> taskResourceForId(const std::string& identifier) const;
    void setTaskResources(const std::vector<std::shared_ptr<QXTaskResourceNode>>& resources);
    void addTaskResource(const std::shared_ptr<QXTaskResourceNode>& resource);
    // Removes the resource from the list and from every branch that uses it.
    void removeTaskResource(const std::shared_ptr<QXTaskResourceNode>& resource);
    // The project's calendar with that identifier; null outside project documents.
    std::shared_ptr<QXNode> taskCalendarForId(const std::string& identifier);

    // ---- Native package (QXDocumentNode+Package.cpp) ----
    // Classes of other files that the package code reaches through these slots (see QXDocumentNode+Package.cpp).
    struct ContentClasses {
        template <class Node>
        using Reader =
            std::function<std::shared_ptr<Node>(QXDocumentNode*, const platform::XMLElement&, platform::Error*)>;
        // Writes the node's element into the document element that the writer has open.
        template <class Node> using Writer = std::function<void(const Node&, platform::XMLWriter&)>;
        Reader<QXBranchNode> readBranch;
        Writer<QXBranchNode> writeBranch;
        Reader<QXPictureNode> readPicture;
        Writer<QXPictureNode> writePicture;
        // Also marks the comment as plain text.
        Reader<QXCommentNode> readComment;
        Writer<QXCommentNode> writeComment;
        Reader<QXIconNode> readIconItem;
        // Writes the "iconitem" elements of the icons that branches show, in document order.
        std::function<void(QXDocumentNode&, platform::XMLWriter&)> writeUsedIconItems;
        Reader<QXTaskResourceNode> readTaskResource;
        Writer<QXTaskResourceNode> writeTaskResource;
        Reader<QXProjectNode> readProject;
        Writer<QXProjectNode> writeProject;
        std::function<platform::XMLDocument(const QXStyleSheetNode&)> styleSheetDocument;
        // Passes validateContent on to a root branch, floating picture, floating comment or icon item.
        std::function<void(QXDocumentNode&)> validateNodes;
    };
    static ContentClasses& contentClasses();
    // The slots this library fills (QXDocumentNode+ContentClasses.cpp).
    static ContentClasses defaultContentClasses();

    // A document node read from the package's bytes; null with the error when the bytes are no package, there
    // is no readable "contents.xml", its root is no document element, it loops through entities or nests too
    // deeply, or a node refuses its element. What is lost on the way (damaged or missing entries, repaired XML
    // or text) becomes the document's warnings. Schema problems are only logged.
    static std::shared_ptr<QXDocumentNode> withZipData(const platform::Data& data, platform::Error* error);
    // The same from a file, whose working path it becomes; a file that is not a regular file or is larger than
    // largestPackage is refused before anything is read. "-" reads standard input.
    static std::shared_ptr<QXDocumentNode> withFilePath(const std::string& path, platform::Error* error);
    // The bytes of a document file ("-": standard input): regular files of at most 4 GiB only.
    static bool readDocumentFile(const std::string& path, platform::Data& data, platform::Error* error);
    static constexpr uint64_t largestPackage = uint64_t(4) << 30;
    // The package's bytes: the archive that was read, with every part its owner rewrites replaced, and the
    // parts of emptied lists removed. No value with the error when a part cannot be produced. `afterContents`, when
    // given, runs once "contents.xml" is compressed and its text let go, before the other parts are written: what it
    // stores is saved, and the memory it takes can be the text's.
    std::optional<platform::Data> zipData(platform::Error* error = nullptr,
                                          const std::function<void()>& afterContents = {});

    // Raw entries, by their full path (case-insensitive).
    std::optional<platform::Data> dataNamed(const std::string& name) const;
    // Whether dataNamed would find a non-empty entry, without decompressing it.
    bool hasDataNamed(const std::string& name) const;
    // The package's HSZipArchive::keptEntriesStamp; 0 without a package.
    uint64_t keptEntriesStamp() const;
    // Replaces the entry of that path or adds it; makes the archive of a new document.
    bool setDataNamed(const platform::Data& data, const std::string& name);
    // Takes every entry of that path out of the archive.
    bool removeDataNamed(const std::string& name);
    // Entries that the "local:" targets of attached references name (notes, pictures, packed files), counted per
    // reference. An entry whose last reference went (removed, or pointed elsewhere) is left out of zipData's
    // package but stays in the archive, for an undo to bring it back.
    void retainPackageEntry(const std::string& name);
    void releasePackageEntry(const std::string& name);

    // "<name>.xml" parsed by loadXML; a null document without an error when the entry is missing or empty.
    platform::XMLDocument xmlNamed(const std::string& name, platform::Error* error,
                                   const platform::XMLDocument::ChildRead& childRead = {});
    // Stores the document as "<name>.xml"; nothing and false when `error` already holds an error.
    bool setXmlNamed(const platform::XMLDocument& xml, const std::string& name, platform::Error* error);
    // Parses in tidy mode and validates against the bundle schema that the root names (bare file names only).
    // A repaired or invalid document is answered with the error set. Empty data is a programming error.
    // With `childRead`, the root's children are handed to it as they are parsed (see XMLDocument::withData) and
    // the text, not the tree that is left, is validated.
    static platform::XMLDocument loadXML(const platform::Data& data, platform::Error* error,
                                         const platform::XMLDocument::ChildRead& childRead = {});

    // "<name>.plist": none without an error when missing; none with an error when it does not parse or is not a
    // dictionary.
    std::optional<platform::PropertyValue::Dictionary> plistNamed(const std::string& name, platform::Error* error);
    bool setPlistNamed(const platform::PropertyValue::Dictionary& plist, const std::string& name,
                       platform::Error* error);
    // The kept option dictionary of that name, read from "<name>.plist" on first use; saved by zipData.
    platform::PropertyValue::Dictionary& optionsForName(const std::string& name);
    platform::PropertyValue::Dictionary& userInterfaceOptions() { return optionsForName("ui-state"); }

    // "preview" (else "preview.jpg") and "thumbnail" (else "thumbnail.png") as images.
    std::optional<platform::Image> preview() const;
    std::optional<platform::Image> thumbnail() const;

    // Spelling words to ignore, from "spellchecker.plist" on first use (tried again while missing).
    const std::optional<std::vector<std::string>>& ignoredWords();
    void setIgnoredWords(std::vector<std::string> words) { m_ignoredWords = std::move(words); }
    void saveIgnoredWords();

    // Packed files under "Resources/". Adding picks a free name (name_001.ext, ...) and answers the reference
    // "local:Resources/<name>". The archive is made when the document has none.
    std::string addInternalResourcePreferedName(const platform::Data& data, const std::string& name);
    bool setInternalResourceForName(const platform::Data& data, const std::string& name);
    std::optional<platform::Data> internalResourceForName(const std::string& name) const;
    static bool isInternalResource(const std::string& reference);

    // ---- Document element of contents.xml (QXDocumentNode+Package.cpp) ----
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override { return writtenElement(); }
    void writeXMLElement(platform::XMLWriter& writer, const std::string& name = {}) const override;
    // The root element with the schema attributes, as stored in "contents.xml".
    platform::XMLDocument XMLDocument() const;
    // The text of XMLDocument(), written without building the tree.
    platform::Data contentsData() const;
    void validateContent() override;

    // ---- Packed resources and additional folders (QXDocumentNode+Resources.cpp) ----
    static constexpr const char* QXAdditionalFoldersListKey = "//folders//";
    static constexpr const char* QXAdditionalFoldersReferencesKey = "//references//";
    const std::string& pathForExtractingInternalResources() const { return m_extractingPath; }
    void setPathForExtractingInternalResources(const std::string& path) { m_extractingPath = path; }
    // Work on a given information dictionary.
    static std::optional<std::string> addAdditionalFolderFoldersInfo(const std::string& folder,
                                                                     platform::PropertyValue::Dictionary* info);
    static void removeAdditionalFolderFoldersInfo(const std::string& key, platform::PropertyValue::Dictionary* info);
    // The display path "<folder key>/<file name>".
    static std::optional<std::string> addAdditionalFolderForFilePathDataRefIdFoldersInfo(
        const std::string& path, const std::optional<platform::Data>& data, const std::string& refId,
        platform::PropertyValue::Dictionary* info);
    static void removeAdditionalFolderForFilePathRefIdFoldersInfo(const std::string& path, const std::string& refId,
                                                                  platform::PropertyValue::Dictionary* info);
    // The same on the document's own information, the option set "additional_folders".
    platform::PropertyValue::Dictionary& additionalFolders() { return optionsForName("additional_folders"); }
    std::string addAdditionalFolder(const std::string& folder);
    void removeAdditionalFolder(const std::string& key);
    std::string addAdditionalFolderForFilePath(const std::string& path);
    std::string addAdditionalFolderForFilePathRefId(const std::string& path, const std::string& refId);
    void removeAdditionalFolderForFilePath(const std::string& path);
    void removeAdditionalFolderForReferenceId(const std::string& refId);
    platform::PropertyValue::Dictionary copyAdditionalFolders() { return additionalFolders(); }
    void setAdditionalFolders(const platform::PropertyValue::Dictionary& info) { additionalFolders() = info; }
    // What a converter asks of the application while it exports: the input document's path, what a missing
    // image should be written as, and the files of media-library items.
    class ResourceContext {
    public:
        virtual ~ResourceContext() = default;
        virtual std::optional<std::string> inputFilePath() const { return std::nullopt; }
        virtual std::optional<std::string> missingImageMimeType() const { return std::nullopt; }
        // "mmc:<id>" for a media path of the other edition.
        virtual std::optional<std::string> mmcPathFromWindowsPath(const std::string& /*path*/) const {
            return std::nullopt;
        }
        virtual std::optional<std::string> filePathOfMediaItem(const std::string& /*identifier*/) const {
            return std::nullopt;
        }
        // The image of a branch icon.
        virtual std::optional<platform::Image> iconForName(const std::string& /*name*/) const { return std::nullopt; }
    };
    // The file for an address that a converter asks for ("file:", "$MMCDIR", "mmc:", "qxcvt://BranchIcons/").
    // Icon images are written to temporary files that removeTemporaryFiles (or the node's end) deletes.
    std::optional<std::string> pathForResourceContext(const std::string& address, const ResourceContext& context);
    void removeTemporaryFiles();
    // What internalResources asks of the icon storage: whether a name is a custom icon, and that icon's image
    // bytes with their type (a file extension). The neutral source knows no custom icons.
    class CustomIconSource {
    public:
        struct IconData {
            platform::Data data;
            std::string type;
        };
        virtual ~CustomIconSource() = default;
        virtual bool isCustomIconName(const std::string& /*name*/) const { return false; }
        virtual std::optional<IconData> customIconData(const std::string& /*name*/) const { return std::nullopt; }
    };
    // Null installs the document's icon storage as the source.
    void setCustomIconSource(std::shared_ptr<CustomIconSource> source) { m_customIconSource = std::move(source); }
    // The attachments of every branch that link a file outside the package, in document order; empty for none.
    std::vector<std::shared_ptr<QXReferenceNode>> externalResources();
    // What is packed or must be packed for the branches, in document order, each once: attachments and branch
    // pictures inside the package, and the icon items of the custom icons that branches show. A custom icon
    // without an item gains one made from the icon source's data. Empty for none.
    std::vector<std::shared_ptr<QXReferenceNode>> internalResources();

    // ---- Legend, citations and bibliography (QXDocumentNode+Legend.cpp) ----
    // Each list is read from its part ("legend.xml", "citations.xml", "bibliographysources.xml") on first use;
    // a missing or unreadable part gives an empty list. Every change records the old list as a set...() step
    // and notifies "legend", "citations" or "bibliographySources".
    std::vector<std::shared_ptr<QXLegendNode>> legend();
    // The part's document, or a null document when the list is empty or was never read.
    platform::XMLDocument legendXML() const;
    void setLegend(const std::vector<std::shared_ptr<QXLegendNode>>& items);
    // The index must be at most the count.
    void insertLegendItemToIndex(const std::shared_ptr<QXLegendNode>& item, size_t index);
    void addLegendItem(const std::shared_ptr<QXLegendNode>& item);
    // A new colour (white) or icon (no icon) item labelled "Description", inserted at the index or appended.
    std::shared_ptr<QXLegendNode> addLegendItemWithTypeToIndex(int32_t type, size_t index);
    void removeLegendItem(const std::shared_ptr<QXLegendNode>& item);
    void removeLegendItems(const std::set<size_t>& indexes);
    std::optional<size_t> indexForLegendItem(const QXLegendNode& item);

    std::vector<std::shared_ptr<QXCitationNode>> citations();
    platform::XMLDocument citationsXML() const;
    void setCitations(const std::vector<std::shared_ptr<QXCitationNode>>& items);
    void insertCitationToIndex(const std::shared_ptr<QXCitationNode>& citation, size_t index);
    void addCitation(const std::shared_ptr<QXCitationNode>& citation);
    void removeCitation(const std::shared_ptr<QXCitationNode>& citation);
    // Removes every listed citation equal to one of them.
    void removeCitations(const std::vector<std::shared_ptr<QXCitationNode>>& items);
    std::optional<size_t> indexForCitation(const QXCitationNode& citation);
    // The citations of the source and/or the owner in list order; empty when both are unset or none match.
    std::vector<std::shared_ptr<QXCitationNode>> citationsForSourceAndOwner(const std::optional<std::string>& source,
                                                                            const std::optional<std::string>& owner);
    std::vector<std::shared_ptr<QXCitationNode>> citationsForSource(const std::string& source);
    std::vector<std::shared_ptr<QXCitationNode>> citationsForOwner(const std::string& owner);
    std::shared_ptr<QXCitationNode> citationsForId(const std::string& identifier);

    std::vector<std::shared_ptr<QXBibliographySourceNode>> bibliographySources();
    platform::XMLDocument bibliographySourcesXML() const;
    void setBibliographySources(const std::vector<std::shared_ptr<QXBibliographySourceNode>>& items);
    // Nothing when that very source is listed already.
    void addBibliographySource(const std::shared_ptr<QXBibliographySourceNode>& source);
    // Also removes the source's citations; one undo restores both.
    void removeBibliographySource(const std::shared_ptr<QXBibliographySourceNode>& source);
    // The identifier must not be empty.
    std::shared_ptr<QXBibliographySourceNode> bibliographySourceForId(const std::string& identifier);
    std::shared_ptr<QXBibliographySourceNode> bibliographySourceForCitation(const QXCitationNode* citation);
    // The first source of the type whose attributes hold every given value.
    std::shared_ptr<QXBibliographySourceNode>
    bibliographySourceForTypeAttributes(const std::string& type, const std::map<std::string, std::string>& attributes);

private:
    friend class QXNode;

    // Styles: detaches the layouts, the document sheet and the shared sheets.
    void detachStyleNodes();
    const platform::PropertyValue::Dictionary* storedUserInterfaceOptions() const;
    // The document element; with the schema attributes when it is the root of "contents.xml".
    void writeDocumentElement(platform::XMLWriter& writer, const std::string& name, bool withSchema) const;

    enum Property { UserName, Title, Subject, Company, Manager, Category, Keywords, Comments, PropertyCount };
    void setProperty(Property property, std::optional<std::string> value);
    std::string propertyOr(Property property, const std::string& fallback) const;

    // Called by a node that attaches: its warnings move to the document's list.
    void addNode(QXNode* node);
    // Called by a node that detaches: the document's warnings about it move back to it.
    void removeNode(QXNode* node);
    // Called for a node freed while attached: drops the document's warnings about it and its registrations.
    void forgetNode(QXNode* node);
    // Names the undo group being recorded with a shown name unless it has one (see undoAction).
    void noteUndoAction(platform::UndoManager& undo, const std::string& name, const QXNode* target);
    // Sets the parent of every owned node to null, in the order: root branches, pictures, comments, icon items,
    // task resources, layouts, document style sheet, shared style sheets, filter set, legend items,
    // bibliography sources, citations, project node. Each collection's owner adds its list.
    void detachOwnedNodes();
    // The first root branch's title, "" without one (for documentName).
    std::string firstRootBranchTitle() const;
    // Legend, citations and bibliography: the list read from its part on first use.
    std::vector<std::shared_ptr<QXLegendNode>>& legendItems();
    std::vector<std::shared_ptr<QXCitationNode>>& citationItems();
    std::vector<std::shared_ptr<QXBibliographySourceNode>>& bibliographyItems();
    // The package's document read from its archive: with `streamed`, each root branch is read as soon as it is
    // parsed and its elements then freed, unless the text turns out to be in an order that needs the whole tree
    // (the document is then read again from the whole tree).
    static std::shared_ptr<QXDocumentNode> withZipArchive(const std::shared_ptr<HSZipArchive>& archive, bool streamed,
                                                          platform::Error* error);
    // readFromXMLElement in steps: the document element's attributes and time scale; one root branch (nothing once
    // `failure` holds an error); every other kind of content, with the root branches not read yet.
    void readDocumentHead(const platform::XMLElement& element);
    void readRootBranch(const platform::XMLElement& element, platform::Error& failure);
    bool readDocumentBody(const platform::XMLElement& element, platform::Error* error, platform::Error& failure);
    // loadXML over a text in parts (see XMLDocument::withParts), which are dropped as they are parsed when children
    // are handed over and the root's start tag reads from the first part.
    static platform::XMLDocument loadXMLParts(std::vector<platform::Data>& parts, platform::Error* error,
                                              const platform::XMLDocument::ChildRead& childRead);
    // Warns of each note whose body entry is missing (after opening an archive that lost entries).
    void warnLostNoteBodies();
    // Standard input, up to largestPackage bytes.
    static bool readStandardInput(platform::Data& data, platform::Error* error);
    // Detaches the filter set, legend items, bibliography sources and citations (part of detachOwnedNodes).
    void detachPackageNodes();
    // validateContent of the nodes of other files (see contentClasses).
    void validateNodes();

    bool m_deallocating = false;
    bool m_loading = false;
    bool m_viewing = false;
    std::shared_ptr<HSZipArchive> m_zipArchive;
    // References per entry path (lower case), see retainPackageEntry.
    std::unordered_map<std::string, int64_t> m_packageEntryReferences;
    // How many of those paths have no reference left: the save leaves their entries out.
    size_t m_unreferencedEntries = 0;
    // The length of "contents.xml" as last read or written, to size the next writing.
    mutable size_t m_contentsSize = 0;
    std::string m_workingPath;
    std::array<std::optional<std::string>, PropertyCount> m_properties;
    mutable std::optional<platform::Date> m_modificationDate;
    mutable int64_t m_spellDocumentTag = 0;
    uint32_t m_saveOptions = 0;
    std::shared_ptr<platform::UndoManager> m_undo;
    int32_t m_undoDisabled = 0;
    // Whether the undo group this document saw opened in the current run-loop pass has been named.
    mutable std::unique_ptr<HSBroadcaster> m_observers;

    std::vector<std::shared_ptr<QXBranchNode>> m_branches;
    std::vector<std::shared_ptr<QXPictureNode>> m_pictures;
    std::vector<std::shared_ptr<QXCommentNode>> m_comments;
    std::vector<std::shared_ptr<QXIconNode>> m_iconItems;
    // Every branch in document order; none until asked for, dropped when branches come or go.
    std::optional<std::vector<std::shared_ptr<QXBranchNode>>> m_allBranches;
    std::vector<std::shared_ptr<QXTaskResourceNode>> m_taskResources;
    // Tasks by identifier, as last found; every hit is checked against the task before it is used.
    std::unordered_map<std::string, std::weak_ptr<QXNode>> m_tasksById;
    // Read on first use.
    std::optional<std::vector<std::shared_ptr<QXLegendNode>>> m_legendItems;
    std::optional<std::vector<std::shared_ptr<QXCitationNode>>> m_citationItems;
    std::optional<std::vector<std::shared_ptr<QXBibliographySourceNode>>> m_bibliographyItems;
    int32_t m_timeScaleType = 0;
    std::shared_ptr<HSDateTimeFormatter> m_timeScaleFormatter;
    std::shared_ptr<QXProjectNode> m_project;
    std::shared_ptr<QXPMEngine> m_pmEngine;
    std::shared_ptr<QXStyleSheetNode> m_styleSheet;
    std::map<std::string, std::shared_ptr<QXStyleSheetNode>> m_sharedStyleSheets;
    struct KnownNumbering {
        uint64_t valuesEpoch = UINT64_MAX;
        uint64_t sheetsEpoch = UINT64_MAX;
        int32_t numbering = 0;
    } m_knownNumbering;
    std::map<std::string, std::shared_ptr<QXLayoutNode>> m_layouts;
    std::shared_ptr<QXFilterSetNode> m_filters;
    // Option dictionaries by name, written as property lists.
    platform::PropertyValue::Dictionary m_plists;
    std::optional<std::vector<std::string>> m_ignoredWords;
    std::shared_ptr<QXBranchNode> m_focusedBranch;
    std::shared_ptr<QXDocumentIconsStorage> m_documentIconStorage;
    std::shared_ptr<CustomIconSource> m_customIconSource;
    std::vector<std::string> m_temporaryFiles;
    bool m_isBaseTemplate = false;
    bool m_isStyleTemplate = false;
    bool m_packed = false;
    std::string m_extractingPath;
    // Branches and references.
    mutable std::shared_ptr<QXDocumentServices> m_services;
    void detachBranchCollections();
    // Detaches the project node (part of detachOwnedNodes).
    void detachProjectNode();
};
