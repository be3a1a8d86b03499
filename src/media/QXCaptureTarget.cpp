/*
 * Gives a document window ready-made ways to put captured text or a picture into its document.
 * Both insertions work through the window's own captureDocument() or captureSelection() and return
 * the new node, or null when there is nowhere to put it. A picture goes to disk first, under a
 * name from QXUniqueFileNameInFolder, and is attached only once the file is written.
 */
#include "media/QXCaptureTarget.h"

#include "document/QXDocument.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/FileManager.h"

#include <filesystem>

std::string QXUniqueFileNameInFolder(const std::string& folder, const std::string& base, const std::string& extension) {
    auto nameFor = [&](const std::string& stem) { return extension.empty() ? stem : stem + "." + extension; };
    std::string name = nameFor(base);
    std::error_code error;
    // With base "Image" and extension "tiff" this tries Image.tiff, Image-1.tiff, Image-2.tiff and
    // so on. The error_code overload reports a failed check as false instead of throwing, which
    // ends the loop.
    for (int counter = 1; std::filesystem::exists(std::filesystem::path(folder) / name, error); ++counter)
        name = nameFor(base + "-" + std::to_string(counter));
    return name;
}

QXDocumentNode* QXCaptureTarget::captureDocumentNode() {
    QXDocument* document = captureDocument();
    return document ? document->documentNode().get() : nullptr;
}

std::shared_ptr<QXNode> QXCaptureTarget::addTextNoteWithText(const platform::AttributedString& text) {
    auto selection = captureSelection();
    auto branches = selection ? selection->allBranches() : std::vector<std::shared_ptr<QXBranchNode>>{};
    if (branches.empty())
        return nullptr;
    // With several branches selected, only the first gets the note.
    auto note = branches.front()->addTextnote();
    note->setText(text);
    return note;
}

std::shared_ptr<QXNode> QXCaptureTarget::addAttachmentImageToBranchName(const platform::Image& image,
                                                                        QXBranchNode* branch,
                                                                        const std::string& name) {
    QXDocument* document = captureDocument();
    if (!branch || !document)
        return nullptr;
    std::string folder;
    if (!document->fileURL().empty())
        folder = std::filesystem::path(document->fileURL()).parent_path().string();
    else
        folder = (std::filesystem::path(platform::FileManager::applicationSupportDirectory()) / "Captures").string();
    if (!platform::FileManager::defaultManager().createDirectory(folder))
        return nullptr;
    // The name is outside text: only its last component, never a path.
    std::string base = std::filesystem::path(name).filename().string();
    if (base.empty() || base == "." || base == "..")
        base = "Image";
    // The base keeps any extension it came with, so "photo.png" is stored as photo.png.tiff.
    std::string file = QXUniqueFileNameInFolder(folder, base, "tiff");
    std::string path = (std::filesystem::path(folder) / file).string();
    // Writing before touching the branch means a failed write leaves no attachment without a file.
    if (!image.tiffRepresentation().writeToFile(path))
        return nullptr;
    auto attachment = branch->addAttachmentWithType(QXAttachmentPicture);
    attachment->setFilePath(path);
    // The title is the file name finally used, counter and extension included, not the name passed
    // in.
    attachment->setTitle(file);
    if (document->documentNode()->isDocumentPacked())
        attachment->packResource();
    return attachment;
}
