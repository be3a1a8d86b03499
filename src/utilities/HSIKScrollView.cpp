#include "utilities/HSIKScrollView.h"

#include "utilities/HSIKImageView.h"

using namespace platform;

void HSIKScrollView::reflectScrolledClipView(ClipView& clip) {
    if (m_adjusting)
        return;
    m_adjusting = true;
    ScrollView::reflectScrolledClipView(clip);
    if (auto* imageView = dynamic_cast<HSIKImageView*>(documentView())) {
        // The picture's displayed size against the visible size.
        Size shown = imageView->frame().size, content = contentSize();
        imageView->setAutohidesScrollers(shown.height <= content.height && shown.width <= content.width);
    }
    m_adjusting = false;
}
