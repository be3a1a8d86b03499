#include "model/QXDocumentSearchEnumerator.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <array>

namespace {

using Kind = QXDocumentSearchEnumerator::Kind;

// The parts of an owner in walk order; text notes stand for both of their kinds.
constexpr std::array<int32_t, 3> DocumentParts = {Kind::Branch, Kind::Note, Kind::Picture};
constexpr std::array<int32_t, 6> BranchParts = {Kind::Branch,     Kind::TextNoteTitle, Kind::Attachment,
                                                Kind::Connection, Kind::Note,          Kind::Picture};

int32_t listKind(int32_t kind) {
    return kind == Kind::TextNoteText ? Kind::TextNoteTitle : kind;
}

// The nodes of one part of an owner (the document or a branch).
std::vector<std::shared_ptr<QXNode>> partOf(const QXNode& owner, int32_t kind) {
    std::vector<std::shared_ptr<QXNode>> nodes;
    auto add = [&nodes](const auto& list) { nodes.assign(list.begin(), list.end()); };
    if (owner.isDocument()) {
        const auto& document = static_cast<const QXDocumentNode&>(owner);
        if (kind == Kind::Branch)
            add(document.rootBranches());
        else if (kind == Kind::Note)
            add(document.comments());
        else if (kind == Kind::Picture)
            add(document.pictures());
    } else if (owner.isBranch()) {
        const auto& branch = static_cast<const QXBranchNode&>(owner);
        switch (listKind(kind)) {
        case Kind::Branch:
            add(branch.branches());
            break;
        case Kind::TextNoteTitle:
            add(branch.textnotes());
            break;
        case Kind::Attachment:
            add(branch.attachments());
            break;
        case Kind::Connection:
            add(branch.connections());
            break;
        case Kind::Note:
            if (branch.comment())
                nodes.push_back(branch.comment());
            break;
        case Kind::Picture:
            if (branch.picture())
                nodes.push_back(branch.picture());
            break;
        }
    }
    return nodes;
}

// The parts of the owner after (or before) `kind`, in walk order.
std::vector<int32_t> partsAround(const QXNode& owner, int32_t kind, bool after) {
    std::vector<int32_t> parts;
    if (owner.isDocument())
        parts.assign(DocumentParts.begin(), DocumentParts.end());
    else if (owner.isBranch())
        parts.assign(BranchParts.begin(), BranchParts.end());
    auto at = std::find(parts.begin(), parts.end(), listKind(kind));
    if (at == parts.end())
        return {};
    if (after)
        return {at + 1, parts.end()};
    std::vector<int32_t> before(parts.begin(), at);
    std::reverse(before.begin(), before.end());
    return before;
}

} // namespace

QXDocumentSearchEnumerator::QXDocumentSearchEnumerator(std::shared_ptr<QXDocumentNode> document)
    : m_document(std::move(document)) {
    m_path.reserve(100);
}

void QXDocumentSearchEnumerator::resetToBegin() {
    m_location = 0;
    m_path.clear();
}

// Applies the first `frames` frames from the document, repairing the path where the tree changed.
std::shared_ptr<QXNode> QXDocumentSearchEnumerator::resolve(size_t frames) {
    std::shared_ptr<QXNode> node = m_document;
    for (size_t i = 0; i < frames && i < m_path.size();) {
        Frame& frame = m_path[i];
        const bool atDocument = node->isDocument();
        const bool known = atDocument
                               ? (frame.kind == Kind::Branch || frame.kind == Kind::Note || frame.kind == Kind::Picture)
                               : node->isBranch() && frame.kind >= Kind::Branch && frame.kind <= Kind::TextNoteText;
        if (!known) {
            m_path.erase(m_path.begin() + static_cast<std::ptrdiff_t>(i));
            --frames;
            continue;
        }
        auto list = partOf(*node, frame.kind);
        if (list.empty()) {
            // An emptied list: the owner becomes current.
            m_path.resize(atDocument ? 0 : i);
            return node;
        }
        if (frame.index < 0)
            frame.index = 0;
        if (frame.index >= static_cast<int32_t>(list.size())) {
            frame.index = static_cast<int32_t>(list.size()) - 1;
            m_path.resize(i + 1);
            return list.back();
        }
        node = list[frame.index];
        ++i;
    }
    return node;
}

std::shared_ptr<QXNode> QXDocumentSearchEnumerator::currentNode() {
    return resolve(m_path.size());
}

std::optional<std::string> QXDocumentSearchEnumerator::currentObject() {
    auto node = currentNode();
    if (!node || node->isDocument())
        return std::nullopt;
    if (node->isBranch())
        return static_cast<QXBranchNode&>(*node).title();
    if (currentObjectType() == Kind::TextNoteText) {
        return static_cast<QXCommentNode&>(*node).text().string();
    }
    if (auto* reference = dynamic_cast<QXReferenceNode*>(node.get()))
        return reference->title();
    return std::nullopt;
}

std::optional<std::string> QXDocumentSearchEnumerator::finishStep(const std::shared_ptr<QXNode>& node) {
    if (!node || node->isDocument()) {
        m_location = 0;
        return std::nullopt;
    }
    return currentObject();
}

std::optional<std::string> QXDocumentSearchEnumerator::nextObject() {
    if (m_location != 0)
        return currentObject();
    return finishStep(stepForward());
}

std::optional<std::string> QXDocumentSearchEnumerator::previousObject() {
    if (m_location != 0)
        return currentObject();
    return finishStep(stepBackward());
}

std::shared_ptr<QXNode> QXDocumentSearchEnumerator::stepForward() {
    auto node = currentNode();
    if (m_path.empty()) {
        for (int32_t kind : DocumentParts)
            if (auto list = partOf(*m_document, kind); !list.empty()) {
                m_path.push_back({0, kind});
                return list.front();
            }
        return nullptr;
    }
    if (m_path.back().kind == Kind::Branch && node->isBranch())
        for (int32_t kind : BranchParts)
            if (auto list = partOf(*node, kind); !list.empty()) {
                m_path.push_back({0, kind});
                return list.front();
            }
    return advanceWithinOwner();
}

std::shared_ptr<QXNode> QXDocumentSearchEnumerator::advanceWithinOwner() {
    while (!m_path.empty()) {
        auto owner = resolve(m_path.size() - 1);
        Frame& top = m_path.back();
        if (top.kind == Kind::TextNoteTitle && owner->isBranch()) {
            top.kind = Kind::TextNoteText;
            return partOf(*owner, top.kind)[top.index];
        }
        auto list = partOf(*owner, top.kind);
        if (top.index + 1 < static_cast<int32_t>(list.size())) {
            ++top.index;
            top.kind = listKind(top.kind);
            return list[top.index];
        }
        for (int32_t kind : partsAround(*owner, top.kind, true))
            if (auto next = partOf(*owner, kind); !next.empty()) {
                top = {0, kind};
                return next.front();
            }
        if (!owner->isDocument() && !owner->isBranch())
            return nullptr;
        m_path.pop_back();
        if (owner->isDocument())
            return nullptr;
    }
    return nullptr;
}

// The last object of the branch's visit: its deepest last part.
std::shared_ptr<QXNode> QXDocumentSearchEnumerator::descendToLast(const std::shared_ptr<QXNode>& branch) {
    std::shared_ptr<QXNode> node = branch;
    while (node->isBranch()) {
        bool descended = false;
        for (auto kind = BranchParts.rbegin(); kind != BranchParts.rend(); ++kind)
            if (auto list = partOf(*node, *kind); !list.empty()) {
                const int32_t frameKind = *kind == Kind::TextNoteTitle ? Kind::TextNoteText : *kind;
                m_path.push_back({static_cast<int32_t>(list.size()) - 1, frameKind});
                node = list.back();
                descended = true;
                break;
            }
        if (!descended || m_path.back().kind != Kind::Branch)
            break;
    }
    return node;
}

std::shared_ptr<QXNode> QXDocumentSearchEnumerator::stepBackward() {
    currentNode();
    if (m_path.empty())
        return nullptr;
    auto owner = resolve(m_path.size() - 1);
    Frame& top = m_path.back();
    if (top.kind == Kind::TextNoteText) {
        top.kind = Kind::TextNoteTitle;
        return partOf(*owner, top.kind)[top.index];
    }
    auto list = partOf(*owner, top.kind);
    if (top.index > 0) {
        --top.index;
        if (top.kind == Kind::TextNoteTitle)
            top.kind = Kind::TextNoteText;
        auto node = list[top.index];
        return top.kind == Kind::Branch ? descendToLast(node) : node;
    }
    for (int32_t kind : partsAround(*owner, top.kind, false))
        if (auto previous = partOf(*owner, kind); !previous.empty()) {
            top = {static_cast<int32_t>(previous.size()) - 1, kind == Kind::TextNoteTitle ? Kind::TextNoteText : kind};
            return kind == Kind::Branch ? descendToLast(previous.back()) : previous.back();
        }
    // Before the first part of a branch comes the branch itself; before the first object, nothing.
    m_path.pop_back();
    if (owner->isDocument())
        return nullptr;
    return owner;
}

std::optional<std::string> QXDocumentSearchEnumerator::replaceRangeString(platform::Range range,
                                                                          const std::string& replacement) {
    auto node = currentNode();
    if (!node || node->isDocument())
        return std::nullopt;
    auto replaced = [&](const std::string& text) {
        const size_t start = platform::utf8OffsetFromUtf16Offset(text, range.location);
        const size_t end = platform::utf8OffsetFromUtf16Offset(text, range.end());
        return text.substr(0, start) + replacement + text.substr(end);
    };
    if (currentObjectType() == Kind::TextNoteText) {
        auto& note = static_cast<QXCommentNode&>(*node);
        platform::MutableAttributedString text(note.text());
        const size_t start = std::min(range.location, text.length());
        text.replaceCharactersInRange({start, std::min(range.length, text.length() - start)},
                                      platform::AttributedString(replacement));
        note.setText(text);
        return text.string();
    }
    if (node->isBranch()) {
        auto& branch = static_cast<QXBranchNode&>(*node);
        branch.setTitle(replaced(branch.title()));
        return branch.title();
    }
    if (auto* reference = dynamic_cast<QXReferenceNode*>(node.get())) {
        reference->setTitle(replaced(reference->title()));
        return reference->title();
    }
    return std::nullopt;
}
