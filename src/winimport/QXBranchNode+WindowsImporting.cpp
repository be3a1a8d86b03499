/*
 * Builds a model branch from a node of a Windows map. branchNodeWithWindowsNode makes the bare
 * branch with its title and identifier; applyPropertiesOfWindowsNode adds picture, icons, dates,
 * comment and floating views, and passes each resource to addReferenceFromWindowsObjectRes, which
 * makes a note, attachment or connection of it. applyStylesOfWindowsNode needs the branch to be in
 * a document already, because it works through the document's style sheet and the branch's level.
 * The import context passed along decides where embedded files go: into a folder or into the new
 * document.
 */
#include "winimport/WindowsImporting.h"

#include "winimport/QXWINBranchRelationObjectRes.h"
#include "winimport/QXWINButtonObjectRes.h"
#include "winimport/QXWINFileLink.h"
#include "winimport/QXWINIconView.h"
#include "winimport/QXWINImageView.h"
#include "winimport/QXWINInternalTextObjectRes.h"
#include "winimport/QXWINMailLink.h"
#include "winimport/QXWINNode.h"
#include "winimport/QXWINRelationLink.h"
#include "winimport/QXWINRelationLinkExternal.h"
#include "winimport/QXWINTimeInfo.h"
#include "winimport/QXWINUrlLink.h"
#include "winimport/WindowsStdTimeCreation.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "model/QXWarning.h"
#include "utilities/QXStringPathExtension.h"

#include "platform/foundation/Data.h"
#include "platform/xml/XMLElement.h"

#include <filesystem>

namespace {

// The last component of a path the document names, when it is a plain file name.
std::optional<std::string> plainLastComponent(const std::string& path) {
    // Both separators count, whatever the platform running the import: "C:\docs\a.txt" gives
    // "a.txt", while "C:\docs\" leaves an empty name and so none.
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    return name;
}

// Writes the bytes a document carries into the folder under the path's last component, replacing a file
// there; the written path, or none when that fails (not reported: the reference then names the missing file).
std::optional<std::string> writeEmbeddedData(const platform::Data& data, const std::string& path,
                                             const std::string& folder) {
    auto name = plainLastComponent(path);
    if (!name)
        return std::nullopt;
    // Only the last component is joined to the folder, so the directories of the stored path have
    // no say in where the bytes land.
    const std::string target = (std::filesystem::path(folder) / *name).string();
    if (!data.writeToFile(target, true))
        return std::nullopt;
    return target;
}

std::optional<std::string> windowsTargetRef(int32_t location, const std::string& text) {
    return QXReferenceNode::targetRefWithLocationReference(location, text);
}

} // namespace

// Levels 0 to 4 become 2 to 6. Negative and deeper levels give 0, which applyStylesOfWindowsNode
// takes as having no master style.
int32_t masterStyleNameForBranchLevel(int64_t level) {
    return level >= 0 && level <= 4 ? static_cast<int32_t>(level) + 2 : 0;
}

// The class of the link decides. A null link is allowed: each cast then gives null and the answer
// is QXAttachmentNone.
int32_t linkTypeForWindowsObjectLink(const QXWINObjectLink* link) {
    if (dynamic_cast<const QXWINUrlLink*>(link))
        return QXAttachmentWeb;
    if (dynamic_cast<const QXWINMailLink*>(link))
        return QXAttachmentMail;
    if (auto* file = dynamic_cast<const QXWINFileLink*>(link)) {
        const std::string path = file->linkTarget().value_or(std::string());
        // A trailing separator is the only sign of a folder: "C:\maps\" is a folder, "C:\maps" a
        // file. The empty check comes first because back() is undefined on an empty string.
        return !path.empty() && (path.back() == '\\' || path.back() == '/') ? QXAttachmentFolder : QXAttachmentFile;
    }
    return QXAttachmentNone;
}

// Goes by the storage label the resource was read with, not by its C++ class. A missing label
// becomes an empty string, which matches none of the names.
int32_t attachmentTypeForWindowsObjectRes(const QXWINObjectRes& resource) {
    const std::string label = resource.originalStorageLabel().value_or(std::string());
    if (label == "CTextDocObjectRes")
        return QXAttachmentText;
    if (label == "CImageObjectRes")
        return QXAttachmentPicture;
    if (label == "CSoundObjectRes")
        return QXAttachmentSound;
    if (label == "CVideoObjectRes")
        return QXAttachmentVideo;
    if (label == "CFlashObjectRes")
        return QXAttachmentFlash;
    // This label covers web, mail, file and folder links alike, so the link itself has to tell
    // them apart.
    if (label == "CTextObjectRes")
        return linkTypeForWindowsObjectLink(resource.link().get());
    return QXAttachmentNone;
}

std::optional<std::string> targetRefFromWinObjectLink(const QXWINObjectLink* link, QXWINImportContext& context) {
    // A null link falls to the default case, so the other cases may use the pointer unchecked. The
    // static_cast below holds because the file and folder types are answered only for a
    // QXWINFileLink.
    switch (linkTypeForWindowsObjectLink(link)) {
    case QXAttachmentWeb:
        return windowsTargetRef(QXTargetURL, link->linkTarget().value_or(std::string()));
    case QXAttachmentMail:
        return windowsTargetRef(QXTargetMail, link->linkTarget().value_or(std::string()));
    case QXAttachmentFolder:
    case QXAttachmentFile: {
        auto* file = static_cast<const QXWINFileLink*>(link);
        const std::string path = file->linkTarget().value_or(std::string());
        // The file the link carries: beside the imported file, or packed into the new document under its name.
        if (auto data = file->linkData(); data && context.embeddedDataFolder)
            writeEmbeddedData(*data, path, *context.embeddedDataFolder);
        else if (auto name = plainLastComponent(path); data && name && context.document)
            return context.document->addInternalResourcePreferedName(*data, *name);
        // Reached when the link carries no data, when the data went into the folder, or when
        // nothing could be packed. The path stays as stored, even if the file was just written
        // elsewhere.
        return windowsTargetRef(QXTargetFile, path);
    }
    default:
        return std::nullopt;
    }
}

std::shared_ptr<QXBranchNode> branchNodeWithWindowsNode(const QXWINNode& node) {
    auto branch = std::make_shared<QXBranchNode>();
    if (auto title = node.title())
        branch->setTitle(*title);
    // The node's object id becomes the branch's stored identifier, as a read branch takes its "uid".
    platform::XMLElement identity("branch");
    identity.setAttribute("uid", node.objectId());
    // The qualified call runs the base class reading alone, without a branch override, since the
    // element holds nothing but the identifier.
    branch->QXNode::readFromXMLElement(nullptr, identity, nullptr);
    return branch;
}

// Fills the branch from whatever the node has; a missing part is simply left out. The resources
// become references in the order the node lists them.
void applyPropertiesOfWindowsNode(QXWINImportContext& context, QXBranchNode& branch, QXWINNode& node) {
    branch.setIncludeInExport(node.includeInExport());
    branch.setCollapsedRecursive(node.collapsed(), false);

    if (auto view = node.objectForType<QXWINImageView>()) {
        auto picture = branch.addPicture();
        // Embedded bytes win over the path. They are stored under the picture's unique id, so the
        // name depends on neither title nor path.
        if (auto data = view->embeddedImageData()) {
            picture->addPictureDataWithPictureName(*data, picture->uniqueId());
        } else {
            const std::string path = view->imagePath();
            // Such a path is kept as a target reference exactly as it stands; any other is treated
            // as a file path.
            if (isMMCPath(path))
                picture->setTargetRef(path);
            else
                picture->setFilePath(path);
        }
        picture->setTitle(view->name().value_or(std::string()));
        picture->setIncludeInExport(view->includeInExport());
        applyStylesFromWinImageView(*picture, view.get());
    }

    if (auto icons = node.objectForType<QXWINIconView>())
        branch.setIcons(icons->icons());

    if (auto time = node.timeInfo()) {
        const QXWINStdTime start = time->startTime();
        const QXWINStdTime end = time->endTime();
        // A time of 0 means that no date was set; start and end are tested separately, so a node
        // may have just one of them.
        if (start.getTime() != 0)
            branch.setBeginDate(dateTimeWithWindowsStdTime(start, time->startFormatRes(), context.timeScaleType));
        if (end.getTime() != 0) {
            branch.setEndDate(dateTimeWithWindowsStdTime(end, time->endFormatRes(), context.timeScaleType));
            // The second end date is the same moment, converted with -1 in place of the node's own
            // end format.
            branch.setEndDate2(dateTimeWithWindowsStdTime(end, -1, context.timeScaleType));
        }
    }

    if (auto note = node.textNote(); note && !note->empty())
        branch.addComment()->setTitle(*note);

    for (const auto& entry : node.resourses())
        if (auto resource = std::dynamic_pointer_cast<QXWINObjectRes>(entry))
            addReferenceFromWindowsObjectRes(context, branch, *resource);

    for (const auto& view : node.externalObjects())
        addFloatingFromWinNodeView(context, view, &branch, &node);
}

// Sorts the resource by class: internal text becomes a text note, a button an attachment shown as
// a button, a branch relation a connection, and everything else a plain attachment. The first
// three are recognised by cast; only the last consults the storage label.
void addReferenceFromWindowsObjectRes(QXWINImportContext& context, QXBranchNode& branch, QXWINObjectRes& resource) {
    const std::string title = resource.text().value_or(std::string());
    if (auto* note = dynamic_cast<QXWINInternalTextObjectRes*>(&resource)) {
        platform::DocumentAttributes attributes;
        std::optional<std::string> problem;
        auto text = note->attributedString(&attributes, &problem);
        auto textNote = branch.addTextnote();
        // The model titles a note after its text; the resource's own title is set last so that it stays.
        textNote->setText(text.value_or(platform::AttributedString()));
        textNote->setAttributes(attributes);
        textNote->setTitle(stringByReplacingLineEndingsWithSpace(title));
        // A problem does not discard the note: it stays, with empty text if none could be read,
        // and the warning points to it.
        if (problem) {
            std::string message = QXWarningMessage("QXPImportInvalidTextNote");
            // Only the first placeholder is filled; a message without one is used unchanged.
            if (const size_t at = message.find("%@"); at != std::string::npos)
                message.replace(at, 2, *problem);
            branch.warningInfo(message, {{"referenceNode", textNote}});
        }
        return;
    }
    if (dynamic_cast<QXWINButtonObjectRes*>(&resource)) {
        auto link = resource.link();
        // A button without a link still becomes an attachment, of type QXAttachmentNone and
        // without a target.
        auto attachment = branch.addAttachmentWithType(linkTypeForWindowsObjectLink(link.get()));
        attachment->setHtmlShowAsButton(true);
        if (link)
            if (auto target = targetRefFromWinObjectLink(link.get(), context))
                attachment->setTargetRef(*target);
        attachment->setIncludeInExport(resource.includeInExport());
        attachment->setTitle(title);
        return;
    }
    if (!dynamic_cast<QXWINBranchRelationObjectRes*>(&resource)) {
        const int32_t subtype = attachmentTypeForWindowsObjectRes(resource);
        auto attachment = branch.addAttachmentWithType(subtype);
        // The sources are tried in order: a link first, then carried bytes, then the bare path.
        if (auto link = resource.link()) {
            auto target = targetRefFromWinObjectLink(link.get(), context);
            // A picture's own type says what it shows, not where it leads, so its link goes into a
            // separate related link. For other types the link's target is the attachment's target.
            if (subtype == QXAttachmentPicture) {
                auto related = attachment->addRelatedLink();
                related->setType(QXReferenceAttachment);
                related->setSubtype(linkTypeForWindowsObjectLink(link.get()));
                if (target)
                    related->setTargetRef(*target);
            } else if (target) {
                attachment->setTargetRef(*target);
            }
        } else if (auto data = resource.resourceData()) {
            const std::string path = resource.path().value_or(std::string());
            std::optional<std::string> written;
            if (context.embeddedDataFolder)
                written = writeEmbeddedData(*data, path, *context.embeddedDataFolder);
            else if (auto name = plainLastComponent(path); name && context.document)
                written = context.document->addInternalResourcePreferedName(*data, *name);
            // If the bytes could be neither written nor packed, the reference falls back to the
            // stored path.
            attachment->setTargetRef(written.value_or(path));
        } else if (auto path = resource.path()) {
            attachment->setTargetRef(*path);
        }
        attachment->setIncludeInExport(resource.includeInExport());
        attachment->setTitle(title);
        return;
    }
    auto connection = branch.addConnection();
    connection->setIncludeInExport(resource.includeInExport());
    connection->setTitle(title);
    auto link = resource.link();
    // Both kinds of relation point to a branch by reference text. Nothing is looked up here, so
    // the target branch may be created later. Only the internal kind also passes on its colours
    // and line width.
    if (auto* relation = dynamic_cast<QXWINRelationLink*>(link.get())) {
        if (auto target = relation->linkTarget())
            if (auto ref = windowsTargetRef(QXTargetBranch, *target))
                connection->setTargetRef(*ref);
        applyStylesFromWinRelationLink(*connection, *relation);
    } else if (auto* external = dynamic_cast<QXWINRelationLinkExternal*>(link.get())) {
        if (auto ref = windowsTargetRef(QXTargetBranch, external->linkTarget().value_or(std::string())))
            connection->setTargetRef(*ref);
    }
}

// Spreads the node's look over two styles: frame, fill and text go to the branch's own style,
// while line type, width, colour and collapser go to the master style of its level. The master is
// shared by the whole level, so the node applied last decides those values.
void applyStylesOfWindowsNode(QXBranchNode& branch, QXWINNode& node) {
    auto* document = branch.documentNode();
    if (!document)
        return;
    auto layout = document->layoutForName(QXLayoutMindMapName);
    auto sheet = layout ? layout->styleSheet() : nullptr;
    if (!sheet)
        return;
    auto own = sheet->styleForNode(&branch);
    const int32_t master = masterStyleNameForBranchLevel(branch.level());
    // From level 5 down there is no master, and the line and collapser settings are left out.
    auto level = master ? sheet->styleForMaster(master) : nullptr;

    // Frame type and line type are set unconditionally. The remaining values are set only if the
    // node has them, so that the sheet's own values survive otherwise.
    own->setBranchFrameType(node.getBranchStyleFrameType());
    if (level)
        level->setBranchLineType(node.getBranchStyleLineType());
    if (node.hasBranchFrameFillHorizontal())
        own->setBranchFrameFillAngle(node.getBranchFrameFillHorizontal() ? 90 : 0);
    if (level && node.hasBranchLineWidth())
        level->setBranchLineWidth(node.getBranchLineWidth());
    if (level && node.hasBranchLineColor())
        level->setBranchLineColor(node.getBranchLineColor());
    if (node.hasBranchFrameLineRoundness())
        own->setBranchFrameLineRoundness(node.getBranchFrameLineRoundness());
    if (node.hasBranchStyleFillType())
        own->setBranchFillType(node.getBranchStyleFillType());
    if (node.hasBranchFrameFillColor()) {
        // The alternate colour is considered only together with a main fill colour.
        own->setBranchFrameFillColor(node.getBranchFrameFillColor());
        if (node.hasBranchFrameFillAltColor())
            own->setBranchFrameFillAltColor(node.getBranchFrameFillAltColor());
    }
    if (auto color = node.getBranchTextColor())
        own->setBranchTextColor(color);
    if (auto color = node.getBranchTextBackgroundColor())
        own->setBranchTextBackgroundColor(color);
    if (auto font = node.getBranchTextFont())
        own->setBranchTextFont(*font);
    if (level && node.hasBranchCollapserType())
        level->setBranchCollapserType(node.getBranchCollapserType());
}
