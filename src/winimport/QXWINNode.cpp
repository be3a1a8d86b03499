/*
 * Answers questions about a node's look by asking the views it refers to, and loads those
 * references. The type of the base view, found by casts, decides about fill, roundness and line
 * width, while storage labels are converted into style numbers. Views are looked up anew on each
 * call, and a missing one gives 0, false or none.
 */
#include "winimport/QXWINNode.h"

#include "winimport/QXWINBoundaryView.h"
#include "winimport/QXWINBranchView.h"
#include "winimport/QXWINCollapsedView.h"
#include "winimport/QXWINConvertingUtility.h"
#include "winimport/QXWINInfoView.h"
#include "winimport/QXWINMZVSubNode.h"
#include "winimport/QXWINMainNodeShapeSquare.h"
#include "winimport/QXWINTextNote.h"
#include "winimport/QXWINTextView.h"

std::optional<std::string> QXWINNode::title() const {
    auto view = objectForType<QXWINTextView>();
    return view ? view->text() : std::nullopt;
}

// None stands both for a missing note and for a note without text.
std::optional<std::string> QXWINNode::textNote() const {
    auto note = m_textNote.lock();
    return note ? note->text() : std::nullopt;
}

int32_t QXWINNode::getBranchStyleFrameType() const {
    auto view = baseView();
    return view ? QXWINConvertingUtility::convertWinStorageLabelToBranchStyleFrameType(view->originalStorageLabel())
                : 0;
}

// There is no has-test for this value, so a node without a branch view shows only as 0.
int32_t QXWINNode::getBranchStyleLineType() const {
    auto view = branchView();
    return view ? QXWINConvertingUtility::convertWinStorageLabelToBranchStyleLineType(view->originalStorageLabel()) : 0;
}

// The has-tests for frame roundness and for the second fill colour call this one too, so a change
// here changes all three.
bool QXWINNode::hasBranchFrameFillHorizontal() const {
    return std::dynamic_pointer_cast<QXWINMainNodeShapeSquare>(baseView()) != nullptr;
}

bool QXWINNode::getBranchFrameFillHorizontal() const {
    auto square = std::dynamic_pointer_cast<QXWINMainNodeShapeSquare>(baseView());
    return square && square->gradientIsHrz();
}

bool QXWINNode::hasBranchLineWidth() const {
    return std::dynamic_pointer_cast<QXWINMZVSubNode>(baseView()) != nullptr;
}

// A width of 0 may be real or mean another kind of base view; hasBranchLineWidth tells them apart.
float QXWINNode::getBranchLineWidth() const {
    auto sub = std::dynamic_pointer_cast<QXWINMZVSubNode>(baseView());
    return sub ? static_cast<float>(sub->lineWidth()) : 0;
}

std::optional<platform::Color> QXWINNode::getBranchLineColor() const {
    auto view = branchView();
    return view ? view->branchColor() : std::nullopt;
}

float QXWINNode::getBranchFrameLineRoundness() const {
    auto square = std::dynamic_pointer_cast<QXWINMainNodeShapeSquare>(baseView());
    return square ? static_cast<float>(square->borderRoundness()) : 0;
}

// The square must be tested first because it is also a QXWINMainNode and would otherwise give 1. A
// QXWINMainNodeShapeSquareRound gives 2, a plain QXWINMainNode 1, and a node without base view 0,
// since casting a null pointer gives null.
int32_t QXWINNode::getBranchStyleFillType() const {
    auto view = baseView();
    if (std::dynamic_pointer_cast<QXWINMainNodeShapeSquare>(view))
        return 2;
    if (std::dynamic_pointer_cast<QXWINSubNode>(view) || std::dynamic_pointer_cast<QXWINMainNode>(view))
        return 1;
    return 0;
}

// Looks at the view's type only, so it can be true while getBranchFrameFillColor still gives none.
bool QXWINNode::hasBranchFrameFillColor() const {
    auto view = baseView();
    return std::dynamic_pointer_cast<QXWINMainNode>(view) || std::dynamic_pointer_cast<QXWINSubNode>(view);
}

std::optional<platform::Color> QXWINNode::getBranchFrameFillColor() const {
    auto view = baseView();
    if (auto main = std::dynamic_pointer_cast<QXWINMainNode>(view))
        return main->bgColor();
    if (auto sub = std::dynamic_pointer_cast<QXWINSubNode>(view))
        return sub->bgColor();
    return std::nullopt;
}

std::optional<platform::Color> QXWINNode::getBranchFrameFillAltColor() const {
    auto square = std::dynamic_pointer_cast<QXWINMainNodeShapeSquare>(baseView());
    return square ? square->rootColor1() : std::nullopt;
}

// hasBranchTextColor calls this getter and tests the result, so none is how a missing colour is
// reported; the text background and font work the same way.
std::optional<platform::Color> QXWINNode::getBranchTextColor() const {
    auto view = objectForType<QXWINTextView>();
    return view ? view->textColor() : std::nullopt;
}

std::optional<platform::Color> QXWINNode::getBranchTextBackgroundColor() const {
    auto view = objectForType<QXWINTextView>();
    return view ? view->bgColor() : std::nullopt;
}

std::optional<platform::Font> QXWINNode::getBranchTextFont() const {
    auto view = objectForType<QXWINTextView>();
    return view ? view->textFont() : std::nullopt;
}

int32_t QXWINNode::getBranchCollapserType() const {
    auto view = collapsedView();
    return view ? QXWINConvertingUtility::convertWinStorageLabelToBranchCollapserType(view->originalStorageLabel()) : 0;
}

std::optional<platform::Color> QXWINNode::getBranchFrameLineColor() const {
    auto view = infoView();
    return view ? view->borderColor() : std::nullopt;
}

// Nothing here checks whether a reference was found; a missing view shows later, when a getter
// falls back. The answer is that of the container node, loaded last.
bool QXWINNode::loadFromStorage(QXBasePersistentStorage& storage) {
    loadWINRef(storage, "BranchView", m_branchView);
    loadWINRef(storage, "BaseView", m_baseView);
    loadWINRef(storage, "BoundaryView", m_boundaryView);
    loadWINRef(storage, "CollapsedView", m_collapsedView);
    loadWINRef(storage, "CTextNote", m_textNote);
    if (auto text = storage.loadStringWithPropertyName("BoundaryType"))
        m_boundaryType = text;
    loadWINRef(storage, "InfoView", m_infoView);
    storage.loadBOOL(m_showInfoView, "ShowInfoView");
    return QXWINContainerNode::loadFromStorage(storage);
}
