#pragma once

#include "winimport/QXWINContainerNode.h"

#include "platform/graphics/Font.h"

class QXWINBoundaryView;
class QXWINBranchView;
class QXWINCollapsedView;
class QXWINInfoView;
class QXWINNodeView;
class QXWINTextNote;

// One map node, which becomes one branch. Its look is read through pairs of a has-test and a getter.
class QXWINNode : public QXWINContainerNode {
public:
    QX_PERSISTENT_CLASS(QXWINNode)

    // The text of the node's first text view; none without one.
    std::optional<std::string> title() const;
    // The text of its plain text note.
    std::optional<std::string> textNote() const;
    std::shared_ptr<QXWINBranchView> branchView() const { return m_branchView.lock(); }
    std::shared_ptr<QXWINNodeView> baseView() const { return m_baseView.lock(); }
    std::shared_ptr<QXWINBoundaryView> boundaryView() const { return m_boundaryView.lock(); }
    std::shared_ptr<QXWINCollapsedView> collapsedView() const { return m_collapsedView.lock(); }
    std::shared_ptr<QXWINInfoView> infoView() const { return m_infoView.lock(); }

    // Frame type of the base view's storage label (0 without base view); line type of the branch view's.
    int32_t getBranchStyleFrameType() const;
    int32_t getBranchStyleLineType() const;
    bool hasBranchFrameFillHorizontal() const;
    bool getBranchFrameFillHorizontal() const;
    bool hasBranchLineWidth() const;
    float getBranchLineWidth() const;
    bool hasBranchLineColor() const { return getBranchLineColor().has_value(); }
    std::optional<platform::Color> getBranchLineColor() const;
    bool hasBranchFrameLineRoundness() const { return hasBranchFrameFillHorizontal(); }
    float getBranchFrameLineRoundness() const;
    bool hasBranchStyleFillType() const { return true; }
    int32_t getBranchStyleFillType() const;
    bool hasBranchFrameFillColor() const;
    std::optional<platform::Color> getBranchFrameFillColor() const;
    bool hasBranchFrameFillAltColor() const { return hasBranchFrameFillHorizontal(); }
    std::optional<platform::Color> getBranchFrameFillAltColor() const;
    bool hasBranchTextColor() const { return getBranchTextColor().has_value(); }
    std::optional<platform::Color> getBranchTextColor() const;
    bool hasBranchTextBackgroundColor() const { return getBranchTextBackgroundColor().has_value(); }
    std::optional<platform::Color> getBranchTextBackgroundColor() const;
    bool hasBranchTextFont() const { return getBranchTextFont().has_value(); }
    std::optional<platform::Font> getBranchTextFont() const;
    bool hasBranchCollapserType() const { return collapsedView() != nullptr; }
    int32_t getBranchCollapserType() const;
    // The info view's border colour; not applied by the import.
    bool hasBranchFrameLineColor() const { return getBranchFrameLineColor().has_value(); }
    std::optional<platform::Color> getBranchFrameLineColor() const;

    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    QXWINRef<QXWINBranchView> m_branchView;
    QXWINRef<QXWINNodeView> m_baseView;
    QXWINRef<QXWINBoundaryView> m_boundaryView;
    QXWINRef<QXWINCollapsedView> m_collapsedView;
    QXWINRef<QXWINTextNote> m_textNote;
    std::optional<std::string> m_boundaryType;
    QXWINRef<QXWINInfoView> m_infoView;
    bool m_showInfoView = false;
};
