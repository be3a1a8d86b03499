/*
 * Adds pictures, comments, notes and attachments to the document. The action handlers lead through
 * an open panel or a hyperlink panel, where one is needed, to a method that makes the node; the
 * string, path and image methods can also be called directly. Methods that work on the selected
 * branch add nothing when there is none, while floating pictures and comments go to the document
 * and take the branch only as an optional anchor. A floating picture placed without a branch uses
 * the click point that addPicture stores in a static variable.
 */
#include "canvas/QXLayoutContext.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXToolManager.h"
#include "document/QXDocument.h"
#include "inspectors/QXTextNoteInspector.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/UserInterfaceItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "utilities/HSHyperlinkPanel.h"
#include "window/QXWindowController.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Where the last click (or the visible centre) put a floating picture, shared by all windows.
platform::Point& lastClickPoint() {
    static platform::Point point;
    return point;
}

// Drops the folders and only the last extension: "/a/b.tar.gz" gives "b.tar".
std::string stem(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

// The picture's image size kept between 16 and 100 on both sides.
void sizePicture(QXPictureNode& picture, QXStyleNode* style) {
    auto image = picture.image();
    if (!image || !style)
        return;
    // The upper limit is tested first, so an image of 300 by 10 is fitted to the 100 box and not
    // to the 16 box. An image of 100 by 16 passes both tests and keeps its own size.
    const platform::Size size = image->size();
    if (size.width > 100 || size.height > 100)
        style->setPictureSize(picture.adjustSize({100, 100}));
    else if (size.width < 16 || size.height < 16)
        style->setPictureSize(picture.adjustSize({16, 16}));
    else
        style->setPictureSize(size);
}

// One file-name component made from a pasted name: no folders, no control characters, no leading dots.
std::string safeFileName(const std::string& name) {
    // The steps run in order. The name "../a:b.png. " first becomes ".._a_b.png. ", then loses its
    // leading dots to give "_a_b.png. ", and ends as "_a_b.png". A name of dots and spaces alone
    // comes out empty, so the caller must supply another. Reading the bytes as unsigned keeps
    // those of UTF-8 letters from counting as control characters.
    std::string safe;
    for (unsigned char c : name)
        safe += (c < 0x20 || c == '/' || c == '\\' || c == 0x7f || c == ':') ? '_' : char(c);
    const size_t first = safe.find_first_not_of(". ");
    safe = first == std::string::npos ? std::string() : safe.substr(first);
    while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.'))
        safe.pop_back();
    // The limit counts bytes, not characters, and leaves room for a number and the extension.
    if (safe.size() > 200)
        safe.resize(200);
    return safe;
}

} // namespace

void QXWindowController::registerAttachmentActions() {
    // Tag 1 adds the picture to the selected branch; another tag, or no sender, makes a floating
    // one.
    setActionHandler("addPicture:", [this](platform::UserInterfaceItem* sender) { addPicture(sender ? sender->tag() : 0); });
    setActionHandler("addFloatingComment:", [this](auto*) { addFloatingComment(); });
    setActionHandler("addComment:", [this](auto*) { addComment(); });
    const std::pair<const char*, int32_t> attach[] = {
        {"attachHyperlink:", QXAttachmentWeb},       {"attachFile:", QXAttachmentFile},
        {"attachTextFile:", QXAttachmentText},       {"attachPictureFile:", QXAttachmentPicture},
        {"attachSoundFile:", QXAttachmentSound},     {"attachVideoFile:", QXAttachmentVideo},
        {"attachFlashFile:", QXAttachmentFlash}};
    // The subtype is copied into each handler, since the table is gone when registration returns.
    for (const auto& [action, subtype] : attach)
        setActionHandler(action, [this, subtype = subtype](auto*) { addAttachmentOfType(subtype); });
    setActionHandler("detachPicture:", [this](auto*) { detachPicture(); });
    setActionHandler("detachBranch:", [this](auto*) { detachBranch(); });
    setActionHandler("detachBranchAsDocument:", [this](auto*) { detachBranchAsDocument(); });
    setActionHandler("detachFloatingNode:", [this](auto*) { detachFloatingNode(); });
}

void QXWindowController::addPicture(int64_t tag) {
    // Stored before the panel opens, so the place is settled before the user starts choosing a
    // file.
    lastClickPoint() = canvasClickPoint();
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({"png", "jpg", "jpeg", "gif", "tif", "tiff", "bmp", "ico"});
    panel->setMessage("Select File");
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    bool folder = false;
    const std::string last = defaults.stringForKey("QXLastPictureFolder");
    // The remembered folder is used only while it still exists and is a directory; otherwise the
    // panel is left to its own starting folder.
    if (!last.empty() && platform::FileManager::defaultManager().fileExists(last, &folder) && folder)
        panel->setDirectoryURL(last);
    // Serves both the sheet, which can answer after this method has returned, and the modal run.
    // It therefore captures the tag by value and the panel by shared pointer, so the panel is
    // still there when its URLs are read.
    auto finish = [this, panel, tag](int64_t response) {
        if (response != platform::ModalResponseOK || panel->URLs().empty())
            return;
        const std::string path = panel->URLs().back();
        platform::UserDefaults::standardUserDefaults().setObjectForKey(
            platform::PropertyValue(std::filesystem::path(path).parent_path().string()), "QXLastPictureFolder");
        if (tag == 1)
            addBranchPictureWithPath(path);
        else
            addFloatingPictureWithPath(path);
    };
    if (isWindowLoaded())
        panel->beginSheetModalForWindow(*window(), finish);
    else
        finish(panel->runModal());
}

void QXWindowController::addBranchPictureWithPath(const std::string& path) {
    QXBranchNode* branch = selectedBranch();
    if (!branch) {
        platform::Application::shared().beep();
        return;
    }
    auto picture = branch->addPicture();
    // The path is set before sizePicture runs, because the size comes from the picture's image.
    // The branch ends up selected, not the picture.
    picture->setFilePath(path);
    picture->setTitle(stem(path));
    auto* context = layoutContext();
    sizePicture(*picture, (context ? context->styleForNode(picture.get()) : picture->style()).get());
    setSelection(QXSelection::selectionWithNode(branch->shared_from_this()));
}

void QXWindowController::addFloatingPictureWithPath(const std::string& path) {
    auto* document = documentNode();
    if (!document)
        return;
    auto picture = std::make_shared<QXPictureNode>();
    picture->setFilePath(path);
    picture->setTitle(stem(path));
    QXBranchNode* branch = selectedBranch();
    if (branch)
        picture->setFloatingTargetNode(branch);
    document->addPicture(picture);
    auto* context = layoutContext();
    auto style = context ? context->styleForNode(picture.get()) : picture->style();
    sizePicture(*picture, style.get());
    // Beside a branch the offset is worked out from the branch. Otherwise the stored click point
    // is rounded down to whole units, so 120.7 becomes 120 and -3.2 becomes -4.
    platform::Point offset = branch ? floatingOffsetBesideBranch(branch, 100, {})
                                    : platform::Point{std::floor(lastClickPoint().x), std::floor(lastClickPoint().y)};
    if (style)
        style->setFloatingTargetOffset(offset);
    setSelection(QXSelection::selectionWithNode(picture));
}

void QXWindowController::addFloatingComment() {
    auto* document = documentNode();
    if (!document)
        return;
    auto comment = std::make_shared<QXCommentNode>();
    comment->setPlainText(true);
    comment->setTitle("(new comment)");
    QXBranchNode* branch = selectedBranch();
    if (branch)
        comment->setFloatingTargetNode(branch);
    document->addComment(comment);
    platform::Point offset;
    if (branch) {
        offset = floatingOffsetBesideBranch(branch, 200, {140, 140});
    } else {
        // No panel comes in between here, so the click point is read directly and the stored one
        // is left alone.
        const platform::Point point = canvasClickPoint();
        offset = {std::floor(point.x), std::floor(point.y)};
    }
    auto* context = layoutContext();
    if (auto style = context ? context->styleForNode(comment.get()) : comment->style())
        style->setFloatingTargetOffset(offset);
    setSelection(QXSelection::selectionWithNode(comment));
}

// Works on the last node of the selection, which must be a branch. A branch that already has a
// comment gets that one opened, not a second one.
void QXWindowController::addComment() {
    auto* branch = dynamic_cast<QXBranchNode*>(selection()->lastNode().get());
    if (!branch) {
        platform::Application::shared().beep();
        return;
    }
    QXToolManager::sharedManager().finalizeCurrentTool();
    auto comment = branch->comment() ? branch->comment() : branch->addComment();
    // The note opens with its text selected, ready to be typed over.
    QXTool* tool =
        QXToolManager::sharedManager().activateToolNamed("QXYellowNoteTool", comment, layoutContext(), platform::Event());
    if (auto* text = tool ? tool->textView() : nullptr) {
        text->selectAll();
        if (auto* window = text->window())
            window->makeFirstResponder(text);
    }
}

// The note gets its text at once, but the editor opens later, so the caller has the note in hand
// before the editor shows it. Returns null without a selected branch.
std::shared_ptr<QXReferenceNode> QXWindowController::addTextNoteWithString(const std::string& text) {
    QXBranchNode* branch = selectedBranch();
    if (!branch)
        return nullptr;
    auto note = branch->addTextnote();
    note->setTextString(text);
    openTextNoteEditorLater(note);
    return note;
}

// Puts the opening off to a later pass of the main run loop. The weak pointer keeps the waiting
// call from holding the note alive: if the note is gone by then, nothing opens.
void QXWindowController::openTextNoteEditorLater(const std::shared_ptr<QXReferenceNode>& note) {
    std::weak_ptr<QXReferenceNode> weak = note;
    platform::RunLoop::main().performAfterDelay(
        this,
        [this, weak] {
            if (auto made = weak.lock())
                openTextNoteEditorWithReference(made);
        },
        0);
}

void QXWindowController::openPictureWithReference(const std::shared_ptr<QXReferenceNode>& reference) {
    auto* picture = dynamic_cast<QXPictureNode*>(reference.get());
    QXLayoutContext* context = layoutContext();
    if (!picture || picture->type() != QXReferencePicture || !context)
        return;
    if (QXLayoutCell* cell = context->cellForNode(picture))
        QXPictureCell::showQuickView(*picture, cell);
}

void QXWindowController::openTextNoteEditorWithReference(const std::shared_ptr<QXReferenceNode>& reference) {
    if (!reference || reference->type() != QXReferenceTextNote)
        return;
    if (auto* editor = dynamic_cast<QXTextNoteInspector*>(&textNoteEditor())) {
        // The editor is refreshed before its list is read, so the index belongs to the notes of
        // the current selection. Notes are matched by identity, so two with the same text stay
        // distinct.
        editor->updateSelection();
        const auto notes = editor->notes();
        for (size_t index = 0; index < notes.size(); ++index)
            if (notes[index].get() == reference.get())
                editor->editNoteAtIndex(index);
    }
    // focusTextNote ignores a text view that is not in the window, so a hidden pane is opened and
    // laid out first.
    if (!isTextNoteVisible()) {
        setTextNoteVisible(true);
        layoutDocumentViews(true);
    }
    focusTextNote();
}

// Text with neither "://" nor a leading "mailto:" gets the http scheme in front. A mailto link
// that the reference class declines is kept as it is, while other declined text gives null before
// any attachment is made. The title is the label, or else the text as typed, without the added
// scheme.
std::shared_ptr<QXReferenceNode> QXWindowController::attachHyperlink(const std::string& typed, const std::string& label) {
    QXBranchNode* branch = selectedBranch();
    if (!branch || typed.empty())
        return nullptr;
    std::string link = typed;
    if (link.find("://") == std::string::npos && !link.starts_with("mailto:"))
        link = "http://" + link;
    auto target = QXReferenceNode::targetRefWithLocationReference(QXTargetURL, link);
    if (!target)
        target = link.starts_with("mailto:") ? std::optional<std::string>(link) : std::nullopt;
    if (!target)
        return nullptr;
    auto attachment = branch->addAttachment();
    attachment->setSubtype(QXAttachmentWeb);
    attachment->setTitle(label.empty() ? typed : label);
    attachment->setTargetRef(*target);
    return attachment;
}

void QXWindowController::addHyperlinkAttachmentWithURL(const std::string& url) {
    if (!selectedBranch())
        return;
    auto panel = std::make_shared<HSHyperlinkPanel>();
    if (panel->showModalHyperlinkPanelWithURL(url.empty() ? std::nullopt : std::optional<std::string>(url)) != 1)
        return;
    attachHyperlink(panel->linkString(), panel->label());
}

std::shared_ptr<QXReferenceNode> QXWindowController::addAttachmentFileOfType(const std::string& path, int32_t subtype) {
    QXBranchNode* branch = selectedBranch();
    if (!branch || path.empty())
        return nullptr;
    // Only the general file subtype is refined, from the extension without its dot: "a/b.pdf"
    // looks up "pdf". The empty case is kept apart because substr(1) on an empty string throws.
    // Other subtypes are taken as given.
    if (subtype == QXAttachmentFile) {
        std::string extension = std::filesystem::path(path).extension().string();
        subtype = QXReferenceNode::referenceTypeForFileType(extension.empty() ? extension : extension.substr(1));
    }
    auto attachment = branch->addAttachmentWithType(subtype);
    attachment->setFilePath(path);
    attachment->setTitle(stem(path));
    return attachment;
}

void QXWindowController::addAttachmentOfType(int32_t subtype) {
    if (!selectedBranch())
        return;
    if (subtype == QXAttachmentWeb) {
        addHyperlinkAttachmentWithURL({});
        return;
    }
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return;
    addAttachmentFileOfType(panel->URLs().front(), subtype);
}

std::string QXWindowController::externalImagesFolder() {
    const char* home = std::getenv("HOME");
    // A missing or relative HOME gives an empty string, which addAttachmentImage takes as failure.
    if (!home || home[0] != '/')
        return {};
    return (std::filesystem::path(home) / "Documents" / "Plexmora" / "ExternalImages").string();
}

// Saves the image as a TIFF file and attaches that file to the given branch. The attachment is
// made only after the write has succeeded, so a failure returns null with the branch unchanged.
// The name falls back to a new UUID when cleaning leaves nothing of it.
std::shared_ptr<QXReferenceNode> QXWindowController::addAttachmentImage(const platform::Image& image,
                                                                        QXBranchNode& branch, const std::string& name) {
    const platform::Data data = image.tiffRepresentation();
    if (data.empty())
        return nullptr;
    std::string base = safeFileName(name);
    if (base.empty())
        base = platform::UUID().string();
    const std::string folder = externalImagesFolder();
    auto& files = platform::FileManager::defaultManager();
    if (folder.empty() || !files.createDirectory(folder, true))
        return nullptr;
    // A new file beside any of the same name: nothing there is overwritten.
    std::string path = (std::filesystem::path(folder) / (base + ".tiff")).string();
    // With "Map.tiff" and "Map 2.tiff" present, the loop stops at "Map 3.tiff".
    for (int n = 2; files.fileExists(path); ++n)
        path = (std::filesystem::path(folder) / (base + " " + std::to_string(n) + ".tiff")).string();
    if (!data.writeToFile(path, true))
        return nullptr;
    auto attachment = branch.addAttachmentWithType(QXAttachmentPicture);
    attachment->setFilePath(path);
    attachment->setTitle(base);
    if (auto* document = qxDocument(); document && document->isDocumentPacked())
        attachment->packResource();
    return attachment;
}
