#pragma once

#include "platform/ui/ScrollView.h"

// A scroll view that tells an enclosed HSIKImageView to hide its scrollers while its picture fits.
class HSIKScrollView : public platform::ScrollView {
public:
    using ScrollView::ScrollView;
    void reflectScrolledClipView(platform::ClipView& clip) override;

private:
    bool m_adjusting = false;
};
