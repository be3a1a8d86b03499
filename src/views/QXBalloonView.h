#pragma once

#include "platform/ui/View.h"

// A background of a balloon: a shadowed, framed rectangle inset from the bounds. Clicks on it go nowhere.
class QXBalloonView : public platform::View {
public:
    using View::View;

    // The framed rectangle inside the bounds.
    platform::Rect balloonRect() const;

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
};
