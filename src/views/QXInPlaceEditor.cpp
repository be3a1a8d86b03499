/*
 * Builds the scroll view around an editor's text view and later takes both apart. The caller keeps
 * both pointers and hands them back by reference, so removal also empties the caller's own, and a
 * second removal does nothing.
 */
#include "views/QXInPlaceEditor.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

std::shared_ptr<platform::ScrollView> QXMakeEditorScrollView(platform::Rect frame,
                                                             std::shared_ptr<platform::TextView> textView) {
    auto scroll = std::make_shared<platform::ScrollView>(frame);
    scroll->setHasHorizontalScroller(false);
    scroll->setHasVerticalScroller(false);
    scroll->setAutohidesScrollers(false);
    scroll->contentView().setDrawsBackground(false);
    scroll->setAutoresizingMask(platform::View::WidthSizable | platform::View::HeightSizable);
    scroll->setLineScroll(20);
    scroll->setDocumentView(std::move(textView));
    return scroll;
}

void QXRemoveEditorViews(std::shared_ptr<platform::TextView>& textView,
                         std::shared_ptr<platform::ScrollView>& scrollView) {
    if (textView) {
        // The delegate goes first, so that taking the view out can't call back into an editor that
        // is closing.
        textView->setDelegate(nullptr);
        textView->removeFromSuperview();
        textView.reset();
    }
    if (scrollView) {
        scrollView->removeFromSuperview();
        scrollView.reset();
    }
}
