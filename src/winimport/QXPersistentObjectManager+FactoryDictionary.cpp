/*
 * Supplies two lookup tables that turn a storage label into the name of the class to create for
 * it, one for HTML export definitions and one for Windows documents. The first is a plain list.
 * The second is assembled on first use: the Windows classes are registered, a list grouped by
 * class is turned round into label keys, and the node labels composed from style, node kind and
 * ending are added. Each table is built once and then shared by reference.
 */
#include "winimport/QXPersistentObjectManager.h"
#include "winimport/QXWINClasses.h"

#include <vector>

namespace {

// Style names of the Windows edition's generated storage labels.
const char* const kROOTSTYLE[] = {"MapStyle1", "MapStyle2", "MapStyle3", "MapStyle4", "MapStyle5",
                                  "MapStyle6", "MapStyle7", "MapStyle8", "MapStyle9", "MapStyle10"};
// Node-kind parts of the composed labels. Root labels put a style name in front, as in
// MapStyle1RootNodeMM, while sub-node labels start with this part, as in SubNodeMM.
constexpr const char kROOTNODE[] = "RootNode";
constexpr const char kSUBNODE[] = "SubNode";

} // namespace

const QXPersistentObjectManager::FactoryDictionary& QXPersistentObjectManager::htmlExportFactory() {
    // A function-local static is initialized on the first call, once even with several threads,
    // and the returned reference stays valid until the program shuts down.
    static const FactoryDictionary factory = {
        {"CPageDefinitionGenerator", "QXPageDefinitionGenerator"},
        {"CPageDef", "QXHTMLPage"},
        {"CBarDef", "QXHTMLBar"},
        {"CFileHandle", "QXFileHandle"},
        {"CPageItemGroupDef", "QXHTMLPageItemGroup"},
        {"CButtonDef", "QXHTMLButton"},
        {"CLinkDef", "QXHTMLLink"},
        {"CContentAreaDef", "QXHTMLContentArea"},
        {"CTextDef", "QXHTMLText"},
        {"CTreeListDef", "QXHTMLTreeList"},
        {"CLevelListDef", "QXHTMLLevelList"},
    };
    return factory;
}

const QXPersistentObjectManager::FactoryDictionary& QXPersistentObjectManager::winDocumentImportFactory() {
    static const FactoryDictionary factory = [] {
        // Registration sits inside the initializer, so this function runs it once and before a
        // caller can get the table. The table holds class names only, not constructors, so the
        // names still need a registry to resolve them.
        registerWindowsEditionClasses();
        FactoryDictionary table;
        // Grouped by class because many labels share one: CLayoutRound and CLayoutEllipse both
        // become QXWINLayoutMindMap. To support another label, add it to its class's row.
        const std::pair<const char*, std::vector<const char*>> fixed[] = {
            {"QXWINBaseProperty", {"CBaseProperty"}},
            {"QXWINNamedProperty", {"CNamedProperty", "Property"}},
            {"QXWINPropertyMap", {"CPropertyMap", "PropertyGroup"}},
            {"QXWINStyleGroup", {"CStyleGroup", "StyleGroup"}},
            {"QXWINTimeInfo", {"CTimeInfo", "CTaskTimeInfo"}},
            {"QXWINMindMapBaseDoc", {"CMindMapBaseDoc"}},
            {"QXWINBaseDoc", {"CQxBaseDocument"}},
            {"QXWINMindMapDoc", {"CMindMapDoc"}},
            {"QXWINDocumentNode", {"CDocumentNode", "CMMDocumentNode", "CTDDocumentNode"}},
            {"QXWINTimeLineDocumentNode", {"CTimeLineDocumentNode"}},
            {"QXWINLRDocumentNode", {"CLRDocumentNode"}},
            {"QXWINBaseNode", {"CBaseNode"}},
            {"QXWINDisplayableObject", {"CDisplayableObject"}},
            {"QXWINColorList", {"CColorList"}},
            {"QXWINSelectRect", {"CSelectRect"}},
            {"QXWINLayout",
             {"CLayout", "CLayoutLeft", "CLayoutRight", "CLayoutOutline", "CLayoutSquareMM", "CLayoutTD",
              "CLayoutTimeLine", "CLayoutView"}},
            {"QXWINLayoutLeftRight", {"CLayoutLeftRight"}},
            {"QXWINLayoutMindMap", {"CLayoutMindMap", "CLayoutRound", "CLayoutEllipse"}},
            {"QXWINObjectDot", {"CObjectDot"}},
            {"QXWINBaseView", {"CBaseView"}},
            {"QXWINNodeView", {"CNodeView"}},
            {"QXWINTextView", {"CTextView"}},
            {"QXWINNoteTextView", {"CNoteTextView"}},
            {"QXWINContainerNode", {"ContainerNode"}},
            {"QXWINNode", {"CNode"}},
            {"QXWINBranchView",
             {"CBranchView", "CMZVMainBranch2", "CStraightLineBranch", "CStraightLineBranch1", "CCurvedLineBranch",
              "CLRLineBranch", "CCrossCurvedBranchView", "CCrossBranchView", "CCrossRoundBranchView", "CTDMainBranch",
              "CTimeLineBranch"}},
            {"QXWINMZVLineBranch", {"CMZVLineBranch", "CArrowBranchView", "CArrowBranchView1"}},
            {"QXWINCollapsedView",
             {"CCollapsedView", "CLRCollapsedView", "CSquareRoundCollapsedView", "CTLCollapsedView",
              "CTDCollapsedView"}},
            {"QXWINRoundCollapsedView", {"CRoundCollapsedView"}},
            {"QXWINMMCollapsedView", {"CMMCollapsedView"}},
            {"QXWINBoundaryView", {"CBoundaryView", "CBoundaryLines"}},
            {"QXWINTextNote", {"CTextNote"}},
            {"QXWINItemObject", {"CItemObject"}},
            {"QXWINContainerItem", {"CContainerItem"}},
            {"QXWINIconView", {"CIconView"}},
            {"QXWINInfoView", {"CInfoView"}},
            {"QXWINSubNode",
             {"CSubNode", "CShapeSimpleNodeView", "CTimelineSubNode", "CTimeLineImageNode", "CSubNodeHandDrawn",
              "CTimelineTitleNode", "CTimelineTitleImageNode", "CTDSubNode"}},
            {"QXWINMZVSubNode", {"CMZVSubNode", "CMZVSubImageNode"}},
            {"QXWINMainNode", {"CMainNode", "CMZVMainNode1", "CMMImageNode", "CTDMainNode", "CTDImageNode"}},
            {"QXWINMainNodeShapeSquare", {"CShapeSubSquare"}},
            {"QXWINImageView", {"CImageView"}},
            {"QXWINFloatingImageView", {"CFloatingImageView"}},
            {"QXFileHandle", {"CFileHandle"}},
            {"QXWINTimeType",
             {"CTimeType", "CTimeTypeDate", "CTimeTypeWeekly", "CTimeTypeDaily", "CTimeTypeHistoric",
              "CTimeTypePrehistoric", "CTimeTypeGeological", "CTimeTypeTaskManagement", "CTimeTypeProjectManagement"}},
            {"QXWINObjectRes",
             {"CObjectRes", "CTextDocObjectRes", "CImageObjectRes", "CSoundObjectRes", "CVideoObjectRes"}},
            {"QXWINTextObjectRes", {"CTextObjectRes"}},
            {"QXWINInternalTextObjectRes", {"CInternalTextObjectRes"}},
            {"QXWINButtonObjectRes", {"CButtonObjectRes"}},
            {"QXWINFlashObjectRes", {"CFlashObjectRes"}},
            {"QXWINBranchRelationObjectRes", {"CBranchRelationObjectRes"}},
            {"QXWINUrlLink", {"CUrlLink"}},
            {"QXWINMailLink", {"CMailLink"}},
            {"QXWINFileLink", {"CFileLink"}},
            {"QXWINRelationLink", {"CRelationLink"}},
            {"QXWINRelationLinkExternal", {"CRelationLinkExternal"}},
        };
        // Turns the grouping round, so each label becomes a key. Assignment overwrites, so a label
        // listed under two classes would silently take the later row.
        for (const auto& [className, labels] : fixed)
            for (const char* label : labels)
                table[label] = className;
        // Adds four labels, from SubNodeMM to SubNodeLR_Image. There are no TD endings here,
        // unlike for the root nodes below.
        for (const char* ending : {"MM", "MM_Image", "LR", "LR_Image"})
            table[std::string(kSUBNODE) + ending] = "QXWINMZVSubNode";
        // Ten styles with six endings give 60 labels. The index counts from zero, so style 1 is
        // MapStyle2 and style 3 is MapStyle4: MapStyle2RootNodeTD becomes
        // QXWINMainNodeShapeSquare, MapStyle4RootNodeLR_Image becomes
        // QXWINMainNodeShapeSquareRound, and MapStyle1RootNodeMM becomes QXWINMainNode. The bound
        // is written out, so it has to follow the length of kROOTSTYLE, and inserting a style
        // before the fourth would shift which ones get the special shapes.
        for (int style = 0; style < 10; ++style)
            for (const char* ending : {"MM", "MM_Image", "LR", "LR_Image", "TD", "TD_Image"})
                table[std::string(kROOTSTYLE[style]) + kROOTNODE + ending] = style == 1 ? "QXWINMainNodeShapeSquare"
                                                                             : style == 3
                                                                                 ? "QXWINMainNodeShapeSquareRound"
                                                                                 : "QXWINMainNode";
        return table;
    }();
    return factory;
}
