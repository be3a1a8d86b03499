#pragma once

#include "inspectors/QXInspectorController.h"

#include <memory>
#include <string>
#include <vector>

class QXInspectorView;

// One pane showing whichever of the branch, picture, comment and connection inspectors fits the selection, titled
// by the map inspector when the document itself is selected. It reuses the views of the inspectors it holds,
// which it makes on first need and pushes its controller and selection into.
class QXAttributesInspector : public QXInspectorController {
public:
    QXAttributesInspector() = default;
    ~QXAttributesInspector() override;

    bool isApplicable() override { return true; }
    std::string inspectorTitle() override;
    std::shared_ptr<platform::View> inspectorView() override;
    void selectionWillChange() override;
    void selectionDidChange() override;
    void invalidate() override;
    // The contained inspector of a class, made on first need; null when the class is not there.
    std::shared_ptr<QXInspectorController> inspectorNamed(const std::string& name);
    const std::vector<std::shared_ptr<QXInspectorController>>& inspectors() const { return m_inspectors; }

private:
    std::shared_ptr<QXInspectorController> addInspectorOfClass(const std::string& name);

    std::vector<std::shared_ptr<QXInspectorController>> m_inspectors;
    std::vector<std::string> m_names;
    std::shared_ptr<QXInspectorView> m_containerView;
};
