#pragma once

#include "platform/ui/View.h"

// The rubber band of the selection tool: a faint fill of the accent colour with an opaque outline.
class QXHighlightView : public platform::View {
public:
    using View::View;
    void drawRect(const platform::Rect& dirtyRect) override;
};
