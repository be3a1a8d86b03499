#pragma once

#include "canvas/QXSelection.h"
#include "canvas/QXTool.h"
#include "platform/foundation/Geometry.h"

#include <memory>

class QXHighlightView;

// A click or drag on the map canvas that no cell took: the press clears the selection, a drag draws a rubber
// band whose branches, floating pictures and floating comments become the selection when the button goes up;
// Escape drops the band with nothing selected. Also made as "QXStyleSelectionTool" in style-template documents.
class QXSelectionTool : public QXTool {
public:
    explicit QXSelectionTool(std::string name = "QXSelectionTool");
    ~QXSelectionTool() override;

    bool shouldBeActivateInContext(QXLayoutContext* context) override { return context != nullptr; }
    bool activateTool() override;
    bool commitTool() override;
    void discardTool() override;
    void startWithEvent(const platform::Event& event) override;

    // The rubber band (view coordinates) while dragging; null otherwise.
    QXHighlightView* highlightView() const { return m_highlightView.get(); }

private:
    void updateView();
    void updateSelection();

    std::shared_ptr<QXHighlightView> m_highlightView;
    QXSelection::Ptr m_selection;
    platform::Point m_startPoint;
    platform::Point m_currentPoint;
};
