/*
 * Fills the class table of QXPersistentObjectManager with one factory per importable type, keyed
 * by a string. A template helper turns a type and a name into a factory, and a single function
 * calls it for the whole list under a once flag. Code that creates objects by name, or asks
 * whether a name is known, depends on this list having run first. The includes are needed because
 * building an object requires the complete type, so a new class needs both its header and its own
 * line in the list.
 */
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

// Registers a factory that default-constructs a fresh T on each call, so T must be concrete and
// have an accessible default constructor. The lambda captures nothing, because the type alone
// decides what is built. Nothing ties the string to T: a wrong name compiles and simply registers
// T under that name, so the two have to be kept in step by hand.
template <class T> void addClass(const char* name) {
    QXPersistentObjectManager::registerClass(name, [] { return std::make_shared<T>(); });
}

} // namespace

// The flag is a function-local static, so the list runs one time per process however many callers
// arrive. A thread that comes in while another is still registering waits inside call_once and
// returns only when the names are in place. If a registration throws, the flag stays unset and the
// next call starts the list again from the top.
void registerWindowsEditionClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The factory builds exactly T, so registering a base class does not cover the classes
        // derived from it. QXWINContainerItem derives from QXWINDisplayableObject, for example,
        // and both have a line.
        addClass<QXFileHandle>("QXFileHandle");
        addClass<QXWINBaseDoc>("QXWINBaseDoc");
        addClass<QXWINBaseNode>("QXWINBaseNode");
        addClass<QXWINBaseProperty>("QXWINBaseProperty");
        addClass<QXWINBaseView>("QXWINBaseView");
        addClass<QXWINBoundaryView>("QXWINBoundaryView");
        addClass<QXWINBranchRelationObjectRes>("QXWINBranchRelationObjectRes");
        addClass<QXWINBranchView>("QXWINBranchView");
        addClass<QXWINButtonObjectRes>("QXWINButtonObjectRes");
        addClass<QXWINCollapsedView>("QXWINCollapsedView");
        // The entries of this list, of type QXWINColorObject, are plain values made while the list
        // loads. They are not persistent objects and so need no registration.
        addClass<QXWINColorList>("QXWINColorList");
        addClass<QXWINContainerItem>("QXWINContainerItem");
        addClass<QXWINContainerNode>("QXWINContainerNode");
        addClass<QXWINDisplayableObject>("QXWINDisplayableObject");
        addClass<QXWINDocumentNode>("QXWINDocumentNode");
        addClass<QXWINFileLink>("QXWINFileLink");
        addClass<QXWINFlashObjectRes>("QXWINFlashObjectRes");
        addClass<QXWINFloatingImageView>("QXWINFloatingImageView");
        addClass<QXWINIconView>("QXWINIconView");
        addClass<QXWINImageView>("QXWINImageView");
        addClass<QXWINInfoView>("QXWINInfoView");
        addClass<QXWINInternalTextObjectRes>("QXWINInternalTextObjectRes");
        addClass<QXWINItemObject>("QXWINItemObject");
        addClass<QXWINLRDocumentNode>("QXWINLRDocumentNode");
        addClass<QXWINLayout>("QXWINLayout");
        addClass<QXWINLayoutLeftRight>("QXWINLayoutLeftRight");
        addClass<QXWINLayoutMindMap>("QXWINLayoutMindMap");
        addClass<QXWINMMCollapsedView>("QXWINMMCollapsedView");
        addClass<QXWINMZVLineBranch>("QXWINMZVLineBranch");
        addClass<QXWINMZVSubNode>("QXWINMZVSubNode");
        addClass<QXWINMailLink>("QXWINMailLink");
        addClass<QXWINMainNode>("QXWINMainNode");
        addClass<QXWINMainNodeShapeSquare>("QXWINMainNodeShapeSquare");
        addClass<QXWINMainNodeShapeSquareRound>("QXWINMainNodeShapeSquareRound");
        addClass<QXWINMindMapBaseDoc>("QXWINMindMapBaseDoc");
        addClass<QXWINMindMapDoc>("QXWINMindMapDoc");
        addClass<QXWINNamedProperty>("QXWINNamedProperty");
        addClass<QXWINNode>("QXWINNode");
        addClass<QXWINNodeView>("QXWINNodeView");
        addClass<QXWINNoteTextView>("QXWINNoteTextView");
        addClass<QXWINObjectDot>("QXWINObjectDot");
        addClass<QXWINObjectLink>("QXWINObjectLink");
        addClass<QXWINObjectRes>("QXWINObjectRes");
        addClass<QXWINPropertyMap>("QXWINPropertyMap");
        addClass<QXWINRelationLink>("QXWINRelationLink");
        addClass<QXWINRelationLinkExternal>("QXWINRelationLinkExternal");
        addClass<QXWINRoundCollapsedView>("QXWINRoundCollapsedView");
        addClass<QXWINSelectRect>("QXWINSelectRect");
        addClass<QXWINStyleGroup>("QXWINStyleGroup");
        addClass<QXWINSubNode>("QXWINSubNode");
        addClass<QXWINTextNote>("QXWINTextNote");
        addClass<QXWINTextObjectRes>("QXWINTextObjectRes");
        addClass<QXWINTextView>("QXWINTextView");
        addClass<QXWINTimeInfo>("QXWINTimeInfo");
        addClass<QXWINTimeLineDocumentNode>("QXWINTimeLineDocumentNode");
        // One class serves several kinds of time type. The importer tells them apart by the
        // storage label the object was loaded under, not by its C++ type, so that label has to
        // survive loading.
        addClass<QXWINTimeType>("QXWINTimeType");
        addClass<QXWINUrlLink>("QXWINUrlLink");
    });
}
