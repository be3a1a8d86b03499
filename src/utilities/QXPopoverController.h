#pragma once

#include "platform/ui/Popover.h"
#include "platform/ui/Responder.h"

#include <memory>

namespace platform {
class View;
}

// A controller of a transient platform popover shown at a preferred edge; subclasses add their content.
class QXPopoverController : public platform::Responder, public platform::PopoverDelegate {
public:
    static constexpr double MaximumHeightOnSmallScreens = 600.0;

    QXPopoverController() = default;
    ~QXPopoverController() override;

    const std::shared_ptr<platform::View>& view() const { return m_view; }
    void setView(std::shared_ptr<platform::View> view) { m_view = std::move(view); }

    // A popover exists (shown or closing).
    bool isActive() const { return m_popover != nullptr; }
    void close();
    // Views taller than 600 are cut to 600 when the main screen's visible frame is lower than 800.
    void showWithPositioningView(platform::View& view, const platform::Rect& rect);
    void showWithPositioningView(platform::View& view);
    platform::RectEdge preferedPosition() const { return m_preferedPosition; }
    void setPreferedPosition(platform::RectEdge edge) { m_preferedPosition = edge; }
    platform::Popover* popover() const { return m_popover.get(); }

    void popoverDidClose(platform::Popover&) override;

private:
    void makePopoverIfNeeded();

    std::shared_ptr<platform::Popover> m_popover;
    std::shared_ptr<platform::View> m_view;
    platform::RectEdge m_preferedPosition = platform::RectEdge::MaxY;
};
