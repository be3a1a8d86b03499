/*
 * Moves nodes, styles, outline text and pictures between the selection and the pasteboard. Copying
 * saves the nodes in the shared clipboard object and writes type markers, a token and, for
 * branches, tab-indented text to the pasteboard. Pasting compares the token with its own to tell
 * whether the saved nodes can be used or must first be restored from the offered archive, and then
 * takes the first kind of content that fits, from styles and nodes down to plain text. Pasted
 * nodes are inserted first; links between tasks come back only when every task is in place.
 */
#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/text/AttributedString.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/text/TextAttachment.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UserInterfaceItem.h"
#include "platform/ui/View.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "views/QXDocumentView.h"
#include "window/QXClipboard.h"
#include "window/QXWindowController.h"

#include <cmath>
#include <filesystem>
#include <array>
#include <map>

namespace {

// A line break inside a title travels as U+2028 so that the line keeps its place in the outline.
constexpr const char LineSeparator[] = "\u2028";
constexpr uint64_t OptionKeyMask = 0x80000;

std::string trimmed(const std::string& text, const char* characters) {
    const size_t begin = text.find_first_not_of(characters);
    // Text made up only of the given characters ends here; going on would hand npos to substr,
    // which throws.
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(characters) - begin + 1);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, or the loop would never
    // end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string titleForLine(const std::string& title) {
    // The outer blanks go first, as a leading tab in a title would read as one more level when the
    // text is pasted. The pair of carriage return and line feed is replaced before the single
    // characters, so it gives one separator and not two.
    std::string line = trimmed(title, "\t\n ");
    line = replaced(line, "\r\n", LineSeparator);
    line = replaced(line, "\r", LineSeparator);
    return replaced(line, "\n", LineSeparator);
}

// The branches of a node and every branch below it.
std::vector<std::shared_ptr<QXBranchNode>> withSubbranches(const std::shared_ptr<QXBranchNode>& branch) {
    std::vector<std::shared_ptr<QXBranchNode>> all{branch};
    auto below = branch->allSubbranches();
    all.insert(all.end(), below.begin(), below.end());
    return all;
}

bool isKeyEvent() {
    const auto& event = platform::Application::shared().currentEvent();
    return event &&
           (event->type() == platform::EventType::KeyDown || event->type() == platform::EventType::KeyUp);
}

bool optionKeyHeld() {
    const auto& event = platform::Application::shared().currentEvent();
    return event && (event->modifierFlags() & OptionKeyMask);
}

std::string extensionOf(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    // The dot is cut off, so a name ending in ".tiff" gives "tiff". An empty extension is returned
    // as it is, because substr(1) would throw on it.
    return extension.empty() ? extension : extension.substr(1);
}

platform::Size pastedPictureSize(QXPictureNode& picture, platform::Size size) {
    // Too large is tested before too small, so a picture of 300 by 10 is fitted with the 100 limit
    // and not the 16 one. A size between 16 and 100 both ways is kept.
    if (size.width > 100 || size.height > 100)
        return picture.adjustSize({100, 100});
    if (size.width < 16 || size.height < 16)
        return picture.adjustSize({16, 16});
    return size;
}

} // namespace

void QXWindowController::registerClipboardActions() {
    setActionHandler("copy:", [this](auto*) { copy(); });
    setActionHandler("copyStyles:", [this](auto*) { copyStyles(); });
    setActionHandler("cut:", [this](auto*) { cut(); });
    setActionHandler("paste:", [this](platform::UserInterfaceItem* sender) { paste(sender ? sender->tag() : 0); });
    setActionHandler("pasteWithoutStyles:", [this](auto*) { pasteWithoutStyles(); });
    setActionHandler("pasteStyles:", [this](auto*) { pasteStyles(); });
}

void QXWindowController::copy() {
    copyAsSelection(true, true, true);
}

void QXWindowController::copyStyles() {
    copyAsSelection(false, true, false);
}

void QXWindowController::cut() {
    // The copy has to come first, since the deletion clears the selection that the copy reads.
    copy();
    deleteSelection();
}

void QXWindowController::paste(int64_t tag) {
    // A positive tag pastes pictures, comments and other references as attachments of the selected
    // branch instead of as floating objects.
    pasteNodes(true, true, tag > 0);
}

void QXWindowController::pasteWithoutStyles() {
    pasteNodes(true, false, false);
}

void QXWindowController::pasteStyles() {
    pasteNodes(false, true, false);
}

// ---- Tab-indented text

std::string QXWindowController::tabularTextFromBranch(const QXBranchNode& branch, int32_t level) {
    std::string text;
    // Each entry: a branch and its level; deep outlines are written without recursion.
    std::vector<std::pair<const QXBranchNode*, int32_t>> pending{{&branch, level}};
    while (!pending.empty()) {
        auto [current, depth] = pending.back();
        pending.pop_back();
        // A negative level writes no tabs; converted to size_t as it is, it would become a huge
        // count.
        text.append(size_t(std::max(depth, 0)), '\t');
        text += titleForLine(const_cast<QXBranchNode*>(current)->title());
        text += '\n';
        // Children are pushed last to first, so the first is popped next and the text runs from
        // top to bottom: A with children B and C gives A, then B, then C, the last two with one
        // tab more.
        for (auto at = current->branches().rbegin(); at != current->branches().rend(); ++at)
            pending.emplace_back(at->get(), depth + 1);
    }
    return text;
}

std::string QXWindowController::tabularTextFromBranches(const std::vector<std::shared_ptr<QXBranchNode>>& branches) {
    std::string text;
    for (const auto& branch : branches)
        text += tabularTextFromBranch(*branch, 0);
    return text;
}

int64_t QXWindowController::levelForString(const std::string& line) {
    // Tabs and spaces count one each, so a tab and a space give 2, just like two tabs. A line of
    // nothing else gives its whole length.
    const size_t end = line.find_first_not_of("\t ");
    return int64_t(end == std::string::npos ? line.size() : end);
}

std::vector<std::shared_ptr<QXBranchNode>> QXWindowController::textbranchesFromTabularText(const std::string& text) {
    std::vector<std::shared_ptr<QXBranchNode>> result;
    // The open ancestors of the next line, each with its indent: a line's parent is the nearest one indented
    // less, whatever the indent width and however far the line jumps.
    std::vector<std::pair<int64_t, std::shared_ptr<QXBranchNode>>> open;
    size_t begin = 0;
    // The last line sets end to the size and begin to one past it, which ends the loop. A carriage
    // return with a line feed splits into two breaks, and the empty line between them is skipped
    // below, like the one after a closing line break.
    while (begin <= text.size()) {
        size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        // The separators turn back into line breaks only after the text has been split, so a title
        // of several lines returns as one branch.
        const std::string title = replaced(trimmed(line, "\t\r\n "), LineSeparator, "\n");
        if (title.empty() || title.find_first_not_of("\n") == std::string::npos)
            continue;
        const int64_t level = levelForString(line);
        auto branch = std::make_shared<QXBranchNode>();
        branch->setTitle(title);
        // With indents 0, 4, 8, 4 the last line pops 8 and 4, leaves 0 open and joins the first
        // line as a sibling of the second. Equal indents must be popped too, or siblings would
        // nest in each other.
        while (!open.empty() && open.back().first >= level)
            open.pop_back();
        // A line with nothing shallower before it becomes a top branch, so an outline that starts
        // indented works too: indents 4 and then 2 give two top branches.
        if (open.empty())
            result.push_back(branch);
        else
            open.back().second->insertBranchAtIndex(branch, -1);
        open.emplace_back(level, branch);
    }
    return result;
}

// ---- Copy

void QXWindowController::copyAsSelection(bool asSelection, bool asStyles, bool asString) {
    auto current = selection();
    auto* document = documentNode();
    // A selection that is only the document copies nothing, and the pasteboard keeps what it had.
    if (!document || current->isDocument())
        return;
    const auto branches = current->allBranches();
    QXSelection::Nodes nodes;
    for (const auto& node : current->nodes())
        if (!node->isBranch() && !node->isDocument())
            nodes.push_back(node);
    std::vector<std::shared_ptr<QXBranchNode>> topmost;
    // A branch below another selected one is left out, because its ancestor brings it along; in
    // the text it would otherwise appear twice, once inside the ancestor and once by itself. The
    // order of the selection is kept.
    for (const auto& branch : branches) {
        bool below = false;
        for (const auto& other : branches)
            below = below || (other != branch && branch->isSubbranchOf(other.get()));
        if (!below && std::find(topmost.begin(), topmost.end(), branch) == topmost.end())
            topmost.push_back(branch);
    }
    nodes.insert(nodes.end(), topmost.begin(), topmost.end());
    if (nodes.empty())
        return;
    auto& clipboard = QXClipboard::shared();
    clipboard.saveNodes(nodes, document);
    std::vector<std::string> types;
    if (asSelection)
        types.insert(types.end(), {QXSelectionPboardType, QXSelectionArchivePboardType, QXClipboardTokenPboardType});
    if (asStyles)
        types.push_back(QXStylesPboardType);
    // A copy of styles alone needs the archive and the token as well: pasting checks the token
    // whenever either marker is present and falls back on the archive when it does not match.
    if (asStyles && !asSelection)
        types.insert(types.end(), {QXSelectionArchivePboardType, QXClipboardTokenPboardType});
    const bool withText = asString && !topmost.empty();
    if (withText)
        types.push_back(platform::PasteboardTypeString);
    auto& pasteboard = platform::Pasteboard::generalPasteboard();
    // The clipboard object is named as the owner, because the archive type is declared here
    // without any data being set for it.
    pasteboard.declareTypes(types, QXClipboard::sharedPointer());
    for (const char* marker : {QXSelectionPboardType, QXStylesPboardType})
        pasteboard.setStringForType(QXLocalPasteboardMarker, marker);
    pasteboard.setStringForType(clipboard.token(), QXClipboardTokenPboardType);
    if (withText)
        pasteboard.setStringForType(tabularTextFromBranches(topmost), platform::PasteboardTypeString);
    // Styles are stored under the name of a layout, so the name in use at the time of the copy is
    // needed later to find the right set in pasteStylesFromClipboard.
    auto layout = layoutNode();
    clipboard.saveSourceLayoutName(layout ? layout->layoutName() : layoutNameForLayout(m_documentLayout));
}

// ---- Paste

platform::Point QXWindowController::visibleCentre() {
    auto* context = layoutContext();
    auto* view = context ? dynamic_cast<platform::View*>(context->view()) : nullptr;
    if (!view)
        return {};
    platform::Rect visible = view->enclosingScrollView() ? view->enclosingScrollView()->documentVisibleRect()
                                                          : view->bounds();
    return {visible.midX(), visible.midY()};
}

// No pointer position is read: what is pasted at this point lands in the middle of the visible
// part. canvasClickPoint gives the same place in canvas coordinates.
platform::Point QXWindowController::clickPoint() {
    return visibleCentre();
}

platform::Point QXWindowController::canvasClickPoint() {
    auto* context = layoutContext();
    return context ? context->convertPointToCell(clickPoint(), nullptr) : platform::Point{};
}

// The offset is 0.7 of the cell's size each way, rounded to whole units. A cell of 100 by 30 gives
// (70, 21); with layout type 3 and a left shift of 200 it gives (-270, 21), and with type 4 (70,
// -21). Without a cell the type counts as 0 and the size passed in is used, so an empty size gives
// no offset.
platform::Point QXWindowController::floatingOffsetBesideBranch(QXBranchNode* branch, double leftShift,
                                                              platform::Size noCell) {
    auto* context = layoutContext();
    QXBranchCell* cell = context ? context->branchCellForNode(branch) : nullptr;
    const platform::Size size = cell ? cell->bounds().size : noCell;
    float x = std::ceil(0.7f * float(size.width)), y = std::ceil(0.7f * float(size.height));
    const int32_t type = cell && cell->branchGroupCell() ? cell->branchGroupCell()->layoutType() : 0;
    if (type == 3)
        x = -(x + float(leftShift));
    else if (type == 4)
        y = -y;
    return {std::floor(x), std::floor(y)};
}

void QXWindowController::pasteNodes(bool nodes, bool styles, bool asAttachments) {
    auto* document = documentNode();
    if (!document)
        return;
    auto& pasteboard = platform::Pasteboard::generalPasteboard();
    auto& clipboard = QXClipboard::shared();
    // Markers written by another process: take its nodes from the archive it offers.
    if (pasteboard.availableTypeFromArray({QXSelectionPboardType, QXStylesPboardType})) {
        auto token = pasteboard.stringForType(QXClipboardTokenPboardType);
        // A matching token means that the nodes are still held by this process. A missing token
        // counts as foreign too, and without an archive that can be restored the paste stops with
        // a beep.
        if (!token || *token != clipboard.token()) {
            auto archive = pasteboard.dataForType(QXSelectionArchivePboardType);
            if (!archive || !clipboard.restoreFromArchivedData(*archive, token.value_or(""))) {
                platform::Application::shared().beep();
                return;
            }
        }
    }
    // The order of these tests matters, since one copy can offer several types at once. A copied
    // branch carries the selection marker, the styles marker and text; if the text were tested
    // first, the branch would come back as a bare outline without its styles.
    if (!nodes && !asAttachments && styles && pasteboard.availableTypeFromArray({QXStylesPboardType})) {
        pasteStylesFromClipboard();
    } else if (pasteboard.availableTypeFromArray({QXSelectionPboardType})) {
        pasteClipboardNodes(styles, asAttachments);
    } else if (pasteboard.availableTypeFromArray({QXAttachmentsPboardType}) && selectedBranch()) {
        // Attachments need a branch to hold them; with none selected this case is passed over and
        // the next types are tried.
        auto branch = std::static_pointer_cast<QXBranchNode>(selectedBranch()->shared_from_this());
        for (const auto& node : clipboard.restoreNodes())
            if (auto reference = std::dynamic_pointer_cast<QXReferenceNode>(node))
                branch->addReference(reference);
    } else if (pasteboard.availableTypeFromArray({platform::PasteboardTypeTIFF})) {
        std::optional<platform::Data> data;
        // When file names are offered as well, the picture is read from the last file and not from
        // the TIFF data. A file of another reference type than 6, or one that cannot be read, ends
        // the paste with nothing changed.
        if (pasteboard.availableTypeFromArray({platform::PasteboardTypeFileNames})) {
            auto files = pasteboard.fileNames();
            if (files.empty() || QXReferenceNode::referenceTypeForFileType(extensionOf(files.back())) != 6)
                return;
            platform::Data bytes;
            if (!platform::Data::readFile(files.back(), bytes))
                return;
            data = bytes;
        } else {
            data = pasteboard.dataForType(platform::PasteboardTypeTIFF);
        }
        if (!data)
            return;
        // The name matters only when the Option key is held and a branch is selected, as
        // pastePicture then passes it on with the attachment; otherwise the picture takes its
        // generated entry as title.
        std::string name;
        if (auto itemName = pasteboard.stringForType("QXMCItemNamePboardType"))
            name = *itemName;
        else if (auto text = pasteboard.stringForType(platform::PasteboardTypeString))
            name = *text;
        pastePicture(*data, name, optionKeyHeld());
    } else if (auto text = pasteboard.stringForType(platform::PasteboardTypeString)) {
        // An image alone in rich text counts as a single attachment character, so text this short
        // with RTFD beside it is searched for an image and not made into a branch.
        if (platform::AttributedString(*text).length() < 2 &&
            pasteboard.availableTypeFromArray({platform::PasteboardTypeRTFD})) {
            auto rich = pasteboard.dataForType(platform::PasteboardTypeRTFD);
            platform::DocumentReadingOptions options;
            auto string = rich ? platform::AttributedString::fromData(*rich, options) : std::nullopt;
            std::optional<platform::Data> image;
            if (string)
                string->enumerateAttributes({0, string->length()}, [&](const auto& attributes, auto, bool& stop) {
                    // The first attachment whose contents can be read as an image is taken, and
                    // setting stop ends the search.
                    if (attributes.attachment && platform::Image::withData(attributes.attachment->contents)) {
                        image = attributes.attachment->contents;
                        stop = true;
                    }
                });
            if (image)
                pastePicture(*image, {}, false);
        } else {
            auto branches = textbranchesFromTabularText(*text);
            auto* context = layoutContext();
            // The top lines of the outline become children of the selected branch, or roots when
            // none is selected; deeper lines already hang below them.
            if (QXBranchNode* selected = selectedBranch()) {
                for (const auto& branch : branches)
                    selected->insertBranchAtIndex(branch, -1);
            } else {
                for (const auto& branch : branches) {
                    document->addRootBranch(branch);
                    if (auto style = context ? context->styleForNode(branch.get()) : branch->style())
                        style->setBranchCollapsed(false);
                }
            }
        }
    } else {
        return;
    }
    // Reached only after one of the cases above has run; the map is then laid out at once and does
    // not wait for the next frame.
    if (auto* context = layoutContext())
        context->performLayoutIfNeeded();
}

// The steps depend on their order: take the links off the tasks, insert each node and mend its
// resources, put the links back, and open the target branch last.
void QXWindowController::pasteClipboardNodes(bool styles, bool asAttachments) {
    auto* document = documentNode();
    auto& clipboard = QXClipboard::shared();
    auto* context = layoutContext();
    auto styleOf = [context](QXNode* node) { return context ? context->styleForNode(node) : node->style(); };
    const int32_t scale = document->timeScaleType();
    QXBranchNode* selected = selectedBranch();
    // Both loops share this one result, because the links must be taken off the very nodes that
    // are then inserted.
    const auto restored = clipboard.restoreNodes();

    // Task links wait until every pasted task is in place; outside project documents they are dropped.
    std::map<std::string, std::vector<std::shared_ptr<QXTaskRelationNode>>> held;
    for (const auto& node : restored)
        if (auto branch = std::dynamic_pointer_cast<QXBranchNode>(node))
            for (const auto& each : withSubbranches(branch))
                if (auto task = std::dynamic_pointer_cast<QXTaskNode>(each->storedTask())) {
                    if (!task->relations().empty()) {
                        // The links are stored before the removal empties the task's list.
                        // Successors are only cleared and are not put back here.
                        held[task->uniqueId()] = task->relations();
                        task->removeAllTaskRelation();
                    }
                    if (!task->successors().empty())
                        task->removeAllSuccessors();
                }

    // A "local:" target whose entry this document lacks gets the copied bytes under a new name.
    auto repairLocalTarget = [&](QXReferenceNode& reference) {
        const std::string& target = reference.targetRef();
        if (!target.starts_with("local:"))
            return;
        const std::string value = target.substr(6);
        // When the document already has the entry, as when pasting into the document copied from,
        // the reference stays and no second copy is stored.
        if (document->hasDataNamed(value))
            return;
        auto data = clipboard.savedResourceForReference(value);
        if (!data)
            return;
        const std::string name = QXDocumentNode::generateUniqueId() + std::filesystem::path(value).extension().string();
        // The new name is a fresh id with the old extension, so ".png" stays at the end. The
        // reference is changed only once the bytes are stored, so it is not pointed at an entry
        // that does not exist.
        if (document->setDataNamed(*data, name))
            reference.setTargetRef("local:" + name);
    };

    bool expandSelected = false;
    for (const auto& node : restored) {
        if (auto branch = std::dynamic_pointer_cast<QXBranchNode>(node)) {
            if (!styles)
                branch->clearSavedStyles();
            if (!selected) {
                document->addRootBranch(branch);
                const platform::Point point = canvasClickPoint();
                if (auto style = styleOf(branch.get())) {
                    style->setBranchParentOffset({std::floor(point.x), std::floor(point.y)});
                    style->setBranchCollapsed(false);
                }
            } else {
                selected->insertBranchAtIndex(branch, -1);
                expandSelected = true;
            }
            for (const auto& each : withSubbranches(branch)) {
                if (each->picture())
                    repairLocalTarget(*each->picture());
                // The list is copied, because removeReference changes the branch's connections
                // while the loop runs.
                const auto connections = each->connections();
                // A connection to a branch that cannot be found after the paste is removed;
                // connections to other kinds of target stay.
                for (const auto& connection : connections)
                    if (connection->targetRef().starts_with("branch:") && !connection->targetNode())
                        each->removeReference(connection);
            }
            continue;
        }
        auto reference = std::dynamic_pointer_cast<QXReferenceNode>(node);
        // A connection copied by itself is skipped, since it is kept by a branch and has none
        // here.
        if (!reference || node->isConnection())
            continue;
        repairLocalTarget(*reference);
        if (asAttachments) {
            if (selected)
                selected->addReference(reference);
            continue;
        }
        document->addFloatingNode(node);
        // Next to a selected branch the offset counts from that branch. The 200 is the extra shift
        // to the left, used only for layout type 3.
        if (selected) {
            reference->setFloatingTargetNode(selected);
            if (auto style = styleOf(node.get()))
                style->setFloatingTargetOffset(floatingOffsetBesideBranch(selected, 200, {}));
            continue;
        }
        if (auto style = styleOf(node.get())) {
            platform::Point offset;
            // From the keyboard the object lands 10 units further along both axes than its stored
            // place, so it does not cover the original: (40, 60) becomes (50, 70). From a menu it
            // goes to the middle of the visible part.
            if (isKeyEvent()) {
                offset = style->floatingTargetOffset();
                offset = {offset.x + 10, offset.y + 10};
            } else {
                const platform::Point point = canvasClickPoint();
                offset = {std::floor(point.x), std::floor(point.y)};
            }
            style->setFloatingTargetOffset(offset);
        }
        // Reached only when no branch was selected. Each pass replaces the selection, so the last
        // such object ends up selected.
        setSelection(QXSelection::selectionWithNode(node));
    }

    // The tasks are looked up by id in the document, which works only now that they are inserted;
    // an id that leads to no task is skipped.
    if (scale == QXDocumentNode::ProjectManagementTimeScale)
        for (const auto& [identifier, relations] : held)
            if (auto task = std::dynamic_pointer_cast<QXTaskNode>(document->taskForId(identifier)))
                for (const auto& relation : relations)
                    task->addTaskRelation(relation);
    // The target is opened once, after the loop, and only if a branch was really put into it.
    if (expandSelected)
        if (auto style = styleOf(selected); style && style->branchCollapsed())
            style->setBranchCollapsed(false);
}

// Takes one set of attributes for each kind of node, from the first copied node of that kind that
// has any styles, and gives it to the selected nodes of the same kind. Kinds that were not copied
// leave their selected nodes as they are.
void QXWindowController::pasteStylesFromClipboard() {
    auto* document = documentNode();
    auto& clipboard = QXClipboard::shared();
    auto layout = layoutNode();
    const std::string current = layout ? layout->layoutName() : layoutNameForLayout(m_documentLayout);
    const bool sharesSheet = QXDocumentNode::nameOfSharedStyleSheetForLayoutName(current).has_value();
    const std::string& source = clipboard.savedSourceLayoutName();

    enum Kind { Branch, Picture, Comment, Connection, KindCount };
    std::array<std::optional<QXSavedStyleAttributes>, KindCount> sets;
    for (const auto& node : clipboard.restoreNodes()) {
        const int kind = node->isBranch() ? Branch
                         : node->isPicture() ? Picture
                         : node->isComment() ? Comment
                         : node->isConnection() ? Connection
                                                : KindCount;
        if (kind == KindCount || sets[kind] || node->styleAttributes().empty())
            continue;
        QXSavedStyleAttributes set;
        for (const auto& [key, attributes] : node->styleAttributes()) {
            // The attributes are keyed by layout name. Those of the layout copied from are filed
            // under the layout in use now, so styles copied in one layout work in another; the
            // shared ones are taken only if the current layout has a shared sheet. Both write to
            // the same key, so the one met later stays.
            if (key != source && !(key == ".shared" && sharesSheet))
                continue;
            auto copied = attributes;
            // The layout type is left out, so pasting styles does not change how the target branch
            // arranges its subbranches.
            copied.erase("branch.layout.type");
            set[current] = std::move(copied);
        }
        sets[kind] = std::move(set);
    }
    auto apply = [&](const QXSelection::Nodes& nodes, const std::optional<QXSavedStyleAttributes>& set) {
        if (!set)
            return;
        for (const auto& node : nodes) {
            // Cleared first, so attributes that the pasted set lacks do not linger from the old
            // style.
            if (auto style = node->style())
                style->clearAttributes();
            document->setStyleAttributesForNode(*set, node.get());
        }
    };
    auto current_selection = selection();
    // An empty set is ignored for branches, which then keep their styles; for the other three
    // kinds an empty set still clears them.
    if (sets[Branch] && !sets[Branch]->empty()) {
        QXSelection::Nodes branches;
        for (const auto& branch : current_selection->allBranches())
            branches.push_back(branch);
        apply(branches, sets[Branch]);
    }
    apply(current_selection->allFloatingPictures(), sets[Picture]);
    apply(current_selection->allFloatingComments(), sets[Comment]);
    apply(current_selection->allBranchConnections(), sets[Connection]);
}

void QXWindowController::pastePicture(const platform::Data& data, const std::string& name, bool option) {
    auto* document = documentNode();
    // The data is decoded before anything is stored, so bytes that are no image leave the document
    // unchanged.
    auto image = platform::Image::withData(data);
    if (!document || !image)
        return;
    auto* context = layoutContext();
    auto styleOf = [context](QXNode* node) { return context ? context->styleForNode(node) : node->style(); };
    QXBranchNode* branch = selectedBranch();
    // With the Option key the image becomes an attachment of the branch, and the branch's own
    // picture is not touched.
    if (branch && option) {
        addAttachmentImage(*image, *branch, name);
        setSelection(QXSelection::selectionWithNode(branch->shared_from_this()));
        return;
    }
    // The bytes are stored before any node refers to them; if that fails, no picture is made.
    const std::string entry = QXDocumentNode::generateUniqueId();
    if (!document->setDataNamed(data, entry))
        return;
    // Without a selected branch the picture floats, placed at the middle of the visible part. The
    // style is asked for only after the node has joined the document.
    if (!branch) {
        auto picture = std::make_shared<QXPictureNode>();
        picture->setTargetRef("local:" + entry);
        picture->setTitle(entry);
        document->addPicture(picture);
        if (auto style = styleOf(picture.get())) {
            style->setPictureSize(pastedPictureSize(*picture, image->size()));
            style->setFloatingTargetOffset(canvasClickPoint());
        }
        setSelection(QXSelection::selectionWithNode(picture));
        return;
    }
    auto picture = branch->addPicture();
    picture->setTargetRef("local:" + entry);
    picture->setTitle(entry);
    if (auto style = styleOf(picture.get()))
        style->setPictureSize(pastedPictureSize(*picture, image->size()));
    // The branch is selected and not its picture, so commands that need a selected branch can
    // follow at once.
    setSelection(QXSelection::selectionWithNode(branch->shared_from_this()));
}

void QXWindowController::registerEditingActions() {
    registerClipboardActions();
    registerStyleActions();
    registerAttachmentActions();
    registerProjectActions();
    registerStatisticActions();
    registerPickerActions();
    setActionHandler("toggleBrainStorm:", [this](auto*) { toggleBrainStorm(); });
}
