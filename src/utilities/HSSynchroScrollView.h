#pragma once

#include "platform/ui/ScrollView.h"

#include <memory>

// A scroll view that follows another scroll view vertically (never horizontally).
class HSSynchroScrollView : public platform::ScrollView {
public:
    using ScrollView::ScrollView;
    ~HSSynchroScrollView() override;

    const std::shared_ptr<platform::ScrollView>& synchronizedScrollView() const { return m_synchronizedScrollView; }
    void setSynchronizedScrollView(std::shared_ptr<platform::ScrollView> scrollView);
    void stopSynchronizing();
    void synchronizedViewContentBoundsDidChange(platform::ClipView& changed);

private:
    std::shared_ptr<platform::ScrollView> m_synchronizedScrollView;
};
