#pragma once

#include "platform/ui/ClipView.h"

// Clip views that shift the position a synchronised scroll view follows answer their correction here.
class SyncScrollCorrecting {
public:
    virtual ~SyncScrollCorrecting() = default;
    virtual double scrollCorrection() const = 0;
};

// The clip view's correction: 0 unless it answers one.
inline double scrollCorrection(const platform::ClipView& clip) {
    auto* correcting = dynamic_cast<const SyncScrollCorrecting*>(&clip);
    return correcting ? correcting->scrollCorrection() : 0.0;
}
