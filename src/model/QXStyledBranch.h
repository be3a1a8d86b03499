#pragma once

#include <cstdint>
#include <memory>

class QXNode;
class QXStyleNode;
class QXStyleSheetNode;

// What the style sheets need of a branch: its level for the master style it inherits from, and its place
// among its siblings for numbering labels. The branch node implements it; a node that answers isBranch() but
// does not implement it keeps the master index it has.
class QXStyledBranch {
public:
    virtual ~QXStyledBranch() = default;

    // 0 for a root branch.
    virtual int64_t level() const = 0;
    // The branch above this one, or null for a root branch.
    virtual QXNode* parentBranch() const = 0;
    // The 0-based index among the parent's branches, or among the document's root branches for a root branch,
    // compared by identity; -1 when the branch is not in that list.
    virtual int64_t siblingIndex() const = 0;

private:
    friend class QXStyleSheetNode;
    // The detached style a sheet last answered for the branch, found again without a search while held. A copy
    // of the branch keeps nothing a sheet answered for the original.
    struct LookedUpStyle {
        std::weak_ptr<QXStyleNode> style;
        LookedUpStyle() = default;
        LookedUpStyle(const LookedUpStyle& /*other*/) {}
        LookedUpStyle& operator=(const LookedUpStyle& /*other*/) { return *this; }
    };
    mutable LookedUpStyle m_lookedUpStyle;
};
