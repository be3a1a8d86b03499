#pragma once

#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleDocument.h"
#include "model/QXStyleSheetNode.h"
#include "platform/ui/Document.h"
#include "platform/ui/PrintInfo.h"

#include <functional>

#include <memory>
#include <optional>
#include <string>

class QXLayoutContext;

// Type names of the documents the application reads and writes.
inline constexpr const char QXPlexmoraDocumentType[] = "Plexmora Document";
inline constexpr const char QXPlexmoraIntermediateDocumentType[] = "Plexmora Intermediate Document";
inline constexpr const char QXQuennixDocumentType[] = "Quennix Document";
inline constexpr const char QXPlexmoraWindowsDocumentType[] = "Plexmora Windows Document";
inline constexpr const char QXPlexmoraStyleType[] = "Plexmora Style";
// Binary data that no reader takes: refused with what it is.
inline constexpr const char QXUnknownBinaryType[] = "Unknown Binary Data";
// Posted with the document as object after it was saved as a style file.
inline constexpr const char QXDocumentWasSavedAsStyle[] = "QXDocumentWasSavedAsStyle";

// The application's document: one per open file, owning the root of its node tree. Every way of opening a
// file enters the model here (the native package and every type of the importer registry); saving writes the
// native package through the platform's atomic write, so a failed save leaves the old file whole.
// The document keeps no versions and runs outside any sandbox.
class QXDocument : public platform::Document {
public:
    QXDocument();
    ~QXDocument() override;

    // A new empty document; only the native type.
    static std::shared_ptr<QXDocument> withType(const std::string& type, platform::Error* error);
    // A document around a ready node (not read from any file).
    static std::shared_ptr<QXDocument> withDocumentNode(std::shared_ptr<QXDocumentNode> node);
    // Opens a file as the asked type, or, without one, as the type its contents show (a style file by its
    // extension). The file passes the model's safe file checks (regular files of bounded size; "-" is
    // standard input).
    static std::shared_ptr<QXDocument> withContentsOfFile(const std::string& path, platform::Error* error,
                                                          const std::string& askedType = {});
    // The document of the native package at `path` whose node was built apart (on a worker thread, by
    // readNativeNode), finished as withContentsOfFile finishes a read. `laidOut`, the node's map laid out apart
    // (QXLayoutContext::createLaidOut), waits for the first map view of its layout (takeLaidOutContext).
    static std::shared_ptr<QXDocument> withReadNode(const std::string& path, std::shared_ptr<QXDocumentNode> node,
                                                    std::shared_ptr<QXLayoutContext> laidOut = nullptr);
    // The map laid out apart for the layout named, handed over once; none for another layout or after a change
    // to the layout it was made for.
    std::shared_ptr<QXLayoutContext> takeLaidOutContext(const std::string& layoutName);
    // Reads the file at `path` and builds its node when the file is a native package; touches nothing shared
    // with the main thread, so it may run on any thread. `native` tells whether the file is one: when it is
    // not, nothing is built and no error is given.
    static std::shared_ptr<QXDocumentNode> readNativeNode(const std::string& path, bool& native,
                                                          platform::Error* error);

    // The type of a native or cross-platform package from its entries; none for other expected types, and
    // none with "broken document" when the data is no zip archive.
    static std::optional<std::string> recognizeTypeForData(const platform::Data& data, const std::string& expectedType,
                                                           platform::Error* error);
    // The type the contents show: a package's type, a foreign zip map or Office document, an older binary Office
    // file, unreadable binary data, or the registry's generic XML type.
    static std::string typeForContents(const platform::Data& data);
    // What binary data that no reader takes is ("a PDF document"), by its first bytes; none for text, which the
    // XML readers get.
    static std::optional<std::string> unreadableBinaryDescription(const platform::Data& data);
    // The type an extension names ("zvd", "zvdx", "qxstyle" or one of an importer); none when unknown.
    static std::optional<std::string> typeForExtension(const std::string& extension);

    const std::shared_ptr<QXDocumentNode>& documentNode() const { return m_documentNode; }
    std::string displayName() const;
    bool usesDefaultTemplate() const { return m_usesDefaultTemplate; }
    void setUsesDefaultTemplate(bool uses) { m_usesDefaultTemplate = uses; }
    // A new map from the default template that nobody has touched since it was made: never saved under a name, no
    // edit (also none undone), nothing still being typed. Such a map gives way to the next new one.
    bool isUntouchedNewDocument();

    // Reads into a new node that replaces the current one only when the read succeeds, so a failed read or
    // revert leaves the document as it was. A recognised type that differs from the asked one is confirmed
    // by the user first ("Cancel" ends the read with no error).
    bool readFromData(const platform::Data& data, const std::string& type, platform::Error* error = nullptr) override;
    // Only the native type is produced.
    platform::Data dataOfType(const std::string& type, platform::Error* error = nullptr) override;
    std::vector<std::string> writableTypes() const override { return {QXPlexmoraDocumentType}; }
    // A style template is written as a style file (and only as one); after any other write the folder of the
    // file is remembered for the next save panel.
    bool writeToURL(const std::string& path, const std::string& type, platform::Error* error = nullptr) override;

    // Also ends the edit of a field in the key window when that is a panel of its own (a sheet, an inspector).
    void commitEditing(platform::EditingCommit commit) override;

    // Whether a save may start: not while a text field of the key window is being edited. The reason says why
    // not; a write started then fails with it and writes nothing.
    bool isReadyForSaving(std::string* reason = nullptr) const;

protected:
    // The node's modification date becomes the saved file's, and its observers hear "modificationDate".
    void documentDidSave(const std::string& path) override;

public:

    // --- The window layer, which is built after the document class ---
    struct WindowHooks {
        // Makes and adds the document's window controllers.
        std::function<void(QXDocument&)> makeWindowControllers;
        // Draws the "preview" and "thumbnail" pictures into a node saved without a window.
        std::function<void(QXDocumentNode&)> drawPreviews;
    };
    static WindowHooks& windowHooks();
    void makeWindowControllers() override;

    // --- Closing, the save panel and printing (QXDocument+Closing.cpp) ---
    // Whether the document may close: each window controller that is its window's delegate must agree; then,
    // with unsaved changes, the user answers "Save" (a save that fails or is cancelled keeps the document
    // open), "Don't Save" or "Cancel".
    bool canCloseDocument();
    // While canCloseDocument asks the windows: a window asked then does not start a review of its own.
    bool isReviewingClose() const { return m_reviewingClose; }
    // Closes the document when canCloseDocument agrees; whether it closed.
    bool closeDocumentAfterAsking();
    // Folder creation allowed, the native extension, and the first folder: the templates folder during a
    // template save, the styles folder for a style template, else the last document folder, else Documents.
    bool prepareSavePanel(platform::SavePanel& panel) override;
    // The user's style files, $XDG_DATA_HOME/plexmora/Styles.
    static std::string userStylesFolder();
    // Prints the printing view of the first window controller that offers one (QXPrintingViewOwner) with
    // the document's print settings, or the given ones; the job is named after the document.
    std::shared_ptr<platform::PrintOperation> printOperation(platform::Error* error = nullptr) override;
    std::shared_ptr<platform::PrintOperation> printOperationWithSettings(const platform::PrintInfo& info,
                                                                         platform::Error* error = nullptr);
    // Runs the print job and tells the caller whether it printed, with the error when one occurred.
    using DidPrint = std::function<void(bool printed, const platform::Error& error)>;
    void printDocumentWithSettings(const platform::PrintInfo& info, bool showPrintPanel, const DidPrint& didPrint);

    // --- Templates ---
    // The user's templates folder, $XDG_DATA_HOME/plexmora/Templates.
    static std::string userTemplatesFolder();
    // Asks for a name in the templates folder (made when missing) and writes a copy of the document there; the
    // document itself keeps its file and edited state. Posts "QXDocumentWasSavedAsTemplate" on success and
    // shows "Failed to create template" when the copy cannot be written.
    bool saveDocumentAsTemplate();

    // --- Style files and colour schemes (QXDocument+Styles.cpp); each application is one undo step. ---
    // Applies the style file's sheets to the node (the document's own without one).
    void applyDocumentStyle(QXStyleDocument& style, QXDocumentNode* node = nullptr);
    // Reads a style file and applies it; the path is remembered as the last style either way.
    bool applyDocumentStyleAtPath(const std::string& path, platform::Error* error = nullptr);
    // The installed style the document style names as its base, and the style used last.
    void applyBaseStyle();
    void applyLastStyle();
    // Copies the scheme's root-branch master values into one style.
    static void applyColorStyles(QXStyleSheetNode& scheme, QXStyleNode& style);
    // Applies a colour scheme file to the whole document, or to the branches when given (a root branch alone
    // counts as the whole document).
    bool applyColorStyleAtPath(const std::string& path, const std::vector<std::shared_ptr<QXBranchNode>>& branches,
                               platform::Error* error = nullptr);
    // Writes the document as a style file; the document then counts as saved and QXDocumentWasSavedAsStyle is
    // posted. A failed write changes nothing and posts nothing.
    bool saveDocumentAsStyleToURL(const std::string& path, platform::Error* error = nullptr);
    // The action "saveDocumentAsStyle:": the platform's save (a style template writes its style file), then
    // QXDocumentWasSavedAsStyle.
    void saveDocumentAsStyle();
    // Applies a style file without remembering it as the last style (the command line's --apply-style).
    bool applyDocumentStyleFileOnce(const std::string& path, platform::Error* error = nullptr);
    // The installed style file of that name ("Styles" in the resources); none for a name that is not a plain
    // file name (separators, "." or "..") or that is not installed.
    static std::optional<std::string> installedStylePath(const std::string& name);
    // A new document holding the sample map that style files are shown on; none, with the system beep, when
    // the application's "StyleMap.zvd" is missing or no file.
    static std::shared_ptr<QXDocument> styleTemplateDocument();
    // The layouts whose sheets a style file carries, in the order they are applied.
    static const std::vector<std::string>& styleLayoutNames();

    // --- Packing and unpacking (QXDocument+Packing.cpp) ---
    bool isDocumentPacked() const { return m_documentNode && m_documentNode->isDocumentPacked(); }
    // Packs into the package only the linked files named in `chosen` (paths as the references locate them;
    // the others stay links) and saves to the path (the document's own file without one). A packed document is
    // left as it is. Afterwards the undo history is empty.
    bool packDocument(const std::vector<std::string>& chosen, const std::string& path = {},
                      platform::Error* error = nullptr);
    // The files the document links that exist (each once, as the references locate them).
    std::vector<std::string> linkedFiles();
    // Writes the packed files into an existing folder, points the references at them and saves the unpacked
    // document to the path (its own file without one).
    bool unpackDocumentWithFolder(const std::string& folder, const std::string& path = {},
                                  platform::Error* error = nullptr);
    // Writes the packed files into an existing, writable folder without changing the document, each under its
    // own entry name only (a name already there gets a numbered one). False with the reason otherwise.
    bool unpackResourcesToFolder(const std::string& folder, platform::Error* error = nullptr);
    // The references whose file exists but cannot be read.
    static std::vector<std::shared_ptr<QXReferenceNode>>
    blockedResources(const std::vector<std::shared_ptr<QXReferenceNode>>& references);
    // A freshly imported node becomes packed: the files it links are copied into its package and the package is
    // read back into a new node (the node itself when it links none). Unless silent the user is asked first; a
    // user who stops, or a package that cannot be read back, gives none. Unreadable files are reported and may
    // be left out. Linked files outside the folder of the imported file are packed only after the user agreed;
    // silently they stay links.
    static std::shared_ptr<QXDocumentNode> importUnpackedDocument(std::shared_ptr<QXDocumentNode> node, bool silent,
                                                                  platform::Error* error = nullptr);

private:
    std::shared_ptr<QXDocumentNode> buildNode(const platform::Data& data, std::string& type, bool& untitled,
                                              platform::Error* error);
    std::shared_ptr<QXDocumentNode> importNode(const platform::Data& data, const std::string& type,
                                               platform::Error* error);
    void adoptNode(std::shared_ptr<QXDocumentNode> node);
    // The rest of a read once its node is built: the file type, the working path, the content checks and the
    // adaptations that are part of reading.
    void finishReading(std::shared_ptr<QXDocumentNode> node, const std::string& type, bool untitled);
    // A page colour the shared sheet keeps for the document node becomes the document's own page colour.
    void adaptDocument();
    void prepareForSaving();
    // The sample map with the style file's sheets applied; none without the sample map or a readable style.
    std::shared_ptr<QXDocumentNode> styleMapNode(const platform::Data& styleData, platform::Error* error);
    // Saves with the package options and packed flag for this save; a failed save restores the flag, a
    // successful one empties the undo history.
    bool saveWithOptions(uint32_t options, bool packed, const std::string& target, bool saveAs, platform::Error* error);

    std::shared_ptr<QXDocumentNode> m_documentNode;
    std::shared_ptr<QXLayoutContext> m_laidOutContext;
    bool m_template = false;
    bool m_reviewingClose = false;
    bool m_usesDefaultTemplate = false;
};
