#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class QXBranchNode;
class QXWindowController;

// The choice of the root branch to export: the root branches of the window's document and the chosen one.
class QXSelectRootPanelController {
public:
    // The window is not owned; it outlives the chooser.
    explicit QXSelectRootPanelController(QXWindowController* parentWindowController)
        : m_parentWindowController(parentWindowController) {}

    std::vector<std::shared_ptr<QXBranchNode>> rootBranches() const;
    // The chosen branch; the first root branch while none is chosen; none without root branches.
    std::shared_ptr<QXBranchNode> selectedRootBranch() const;
    void setSelectedRootBranch(std::shared_ptr<QXBranchNode> branch) { m_selectedBranch = std::move(branch); }
    // The chosen branch's position among the root branches: 0 while none is chosen, -1 when it is not among them.
    int32_t selectedRootBranchesIndex() const;
    std::set<uint64_t> selectedRootBranchesIndexes() const;
    // The first index chooses that root branch when it names one; an empty set changes nothing.
    void setSelectedRootBranchesIndexes(const std::set<uint64_t>& indexes);

private:
    QXWindowController* m_parentWindowController;
    std::shared_ptr<QXBranchNode> m_selectedBranch;
};
