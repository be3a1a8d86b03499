#include "utilities/HSAdditions.h"

#include "platform/ui/ScrollView.h"

using namespace platform;

std::vector<std::shared_ptr<View>> allSubviews(const View& view) {
    std::vector<std::shared_ptr<View>> result = view.subviews();
    for (const auto& subview : view.subviews()) {
        auto nested = allSubviews(*subview);
        result.insert(result.end(), nested.begin(), nested.end());
    }
    return result;
}

void removeAllSubviews(View& view) {
    if (auto* scrollView = dynamic_cast<ScrollView*>(&view)) {
        scrollView->setDocumentView(nullptr);
    } else {
        auto subviews = view.subviews();
        for (const auto& subview : subviews)
            subview->removeFromSuperview();
    }
    view.setNeedsDisplay(true);
}
