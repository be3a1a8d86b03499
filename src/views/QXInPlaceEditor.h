#pragma once

#include "platform/foundation/Geometry.h"

#include <memory>

namespace platform {
class ScrollView;
class TextView;
} // namespace platform

// The parts the in-place editors (the title editor, the comment note) share: a text view in a borderless scroll
// view without scroll bars or background that follows its editor's size.
std::shared_ptr<platform::ScrollView> QXMakeEditorScrollView(platform::Rect frame,
                                                             std::shared_ptr<platform::TextView> textView);
// Takes the text and scroll views out of the editor and lets go of them.
void QXRemoveEditorViews(std::shared_ptr<platform::TextView>& textView,
                         std::shared_ptr<platform::ScrollView>& scrollView);
