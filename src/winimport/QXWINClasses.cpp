#include "winimport/QXWINClasses.h"

#include "winimport/QXFileHandle.h"
#include "winimport/QXPersistentObjectManager.h"
#include "winimport/QXWINBaseDoc.h"
#include "winimport/QXWINBaseNode.h"
#include "winimport/QXWINBaseProperty.h"
#include "winimport/QXWINBaseView.h"
#include "winimport/QXWINBoundaryView.h"
#include "winimport/QXWINBranchRelationObjectRes.h"
#include "winimport/QXWINBranchView.h"
#include "winimport/QXWINButtonObjectRes.h"
#include "winimport/QXWINCollapsedView.h"
#include "winimport/QXWINColorList.h"
#include "winimport/QXWINContainerItem.h"
#include "winimport/QXWINContainerNode.h"
#include "winimport/QXWINDisplayableObject.h"
#include "winimport/QXWINDocumentNode.h"
#include "winimport/QXWINFileLink.h"
#include "winimport/QXWINFlashObjectRes.h"
#include "winimport/QXWINFloatingImageView.h"
#include "winimport/QXWINIconView.h"
#include "winimport/QXWINImageView.h"
#include "winimport/QXWINInfoView.h"
#include "winimport/QXWINInternalTextObjectRes.h"
#include "winimport/QXWINItemObject.h"
#include "winimport/QXWINLRDocumentNode.h"
#include "winimport/QXWINLayout.h"
#include "winimport/QXWINLayoutLeftRight.h"
#include "winimport/QXWINLayoutMindMap.h"
#include "winimport/QXWINMMCollapsedView.h"
#include "winimport/QXWINMZVLineBranch.h"
#include "winimport/QXWINMZVSubNode.h"
#include "winimport/QXWINMailLink.h"
#include "winimport/QXWINMainNode.h"
#include "winimport/QXWINMainNodeShapeSquare.h"
#include "winimport/QXWINMainNodeShapeSquareRound.h"
#include "winimport/QXWINMindMapBaseDoc.h"
#include "winimport/QXWINMindMapDoc.h"
#include "winimport/QXWINNamedProperty.h"
#include "winimport/QXWINNode.h"
#include "winimport/QXWINNodeView.h"
#include "winimport/QXWINNoteTextView.h"
#include "winimport/QXWINObjectDot.h"
#include "winimport/QXWINObjectLink.h"
#include "winimport/QXWINObjectRes.h"
#include "winimport/QXWINPropertyMap.h"
#include "winimport/QXWINRelationLink.h"
#include "winimport/QXWINRelationLinkExternal.h"
#include "winimport/QXWINRoundCollapsedView.h"
#include "winimport/QXWINSelectRect.h"
#include "winimport/QXWINStyleGroup.h"
#include "winimport/QXWINSubNode.h"
#include "winimport/QXWINTextNote.h"
#include "winimport/QXWINTextObjectRes.h"
#include "winimport/QXWINTextView.h"
#include "winimport/QXWINTimeInfo.h"
#include "winimport/QXWINTimeLineDocumentNode.h"
#include "winimport/QXWINTimeType.h"
#include "winimport/QXWINUrlLink.h"

#include <mutex>

namespace {

template <class T> void add(const char* name) {
    QXPersistentObjectManager::registerClass(name, [] { return std::make_shared<T>(); });
}

} // namespace

void registerWindowsEditionClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        add<QXFileHandle>("QXFileHandle");
        add<QXWINBaseDoc>("QXWINBaseDoc");
        add<QXWINBaseNode>("QXWINBaseNode");
        add<QXWINBaseProperty>("QXWINBaseProperty");
        add<QXWINBaseView>("QXWINBaseView");
        add<QXWINBoundaryView>("QXWINBoundaryView");
        add<QXWINBranchRelationObjectRes>("QXWINBranchRelationObjectRes");
        add<QXWINBranchView>("QXWINBranchView");
        add<QXWINButtonObjectRes>("QXWINButtonObjectRes");
        add<QXWINCollapsedView>("QXWINCollapsedView");
        add<QXWINColorList>("QXWINColorList");
        add<QXWINContainerItem>("QXWINContainerItem");
        add<QXWINContainerNode>("QXWINContainerNode");
        add<QXWINDisplayableObject>("QXWINDisplayableObject");
        add<QXWINDocumentNode>("QXWINDocumentNode");
        add<QXWINFileLink>("QXWINFileLink");
        add<QXWINFlashObjectRes>("QXWINFlashObjectRes");
        add<QXWINFloatingImageView>("QXWINFloatingImageView");
        add<QXWINIconView>("QXWINIconView");
        add<QXWINImageView>("QXWINImageView");
        add<QXWINInfoView>("QXWINInfoView");
        add<QXWINInternalTextObjectRes>("QXWINInternalTextObjectRes");
        add<QXWINItemObject>("QXWINItemObject");
        add<QXWINLRDocumentNode>("QXWINLRDocumentNode");
        add<QXWINLayout>("QXWINLayout");
        add<QXWINLayoutLeftRight>("QXWINLayoutLeftRight");
        add<QXWINLayoutMindMap>("QXWINLayoutMindMap");
        add<QXWINMMCollapsedView>("QXWINMMCollapsedView");
        add<QXWINMZVLineBranch>("QXWINMZVLineBranch");
        add<QXWINMZVSubNode>("QXWINMZVSubNode");
        add<QXWINMailLink>("QXWINMailLink");
        add<QXWINMainNode>("QXWINMainNode");
        add<QXWINMainNodeShapeSquare>("QXWINMainNodeShapeSquare");
        add<QXWINMainNodeShapeSquareRound>("QXWINMainNodeShapeSquareRound");
        add<QXWINMindMapBaseDoc>("QXWINMindMapBaseDoc");
        add<QXWINMindMapDoc>("QXWINMindMapDoc");
        add<QXWINNamedProperty>("QXWINNamedProperty");
        add<QXWINNode>("QXWINNode");
        add<QXWINNodeView>("QXWINNodeView");
        add<QXWINNoteTextView>("QXWINNoteTextView");
        add<QXWINObjectDot>("QXWINObjectDot");
        add<QXWINObjectLink>("QXWINObjectLink");
        add<QXWINObjectRes>("QXWINObjectRes");
        add<QXWINPropertyMap>("QXWINPropertyMap");
        add<QXWINRelationLink>("QXWINRelationLink");
        add<QXWINRelationLinkExternal>("QXWINRelationLinkExternal");
        add<QXWINRoundCollapsedView>("QXWINRoundCollapsedView");
        add<QXWINSelectRect>("QXWINSelectRect");
        add<QXWINStyleGroup>("QXWINStyleGroup");
        add<QXWINSubNode>("QXWINSubNode");
        add<QXWINTextNote>("QXWINTextNote");
        add<QXWINTextObjectRes>("QXWINTextObjectRes");
        add<QXWINTextView>("QXWINTextView");
        add<QXWINTimeInfo>("QXWINTimeInfo");
        add<QXWINTimeLineDocumentNode>("QXWINTimeLineDocumentNode");
        add<QXWINTimeType>("QXWINTimeType");
        add<QXWINUrlLink>("QXWINUrlLink");
    });
}
