#include "utilities/GettingAttachments.h"

std::vector<platform::AttachmentRef> attachments(const platform::AttributedString& text) {
    std::vector<platform::AttachmentRef> found;
    platform::AttachmentRef previous;
    text.enumerateAttributes(text.fullRange(), [&](const platform::TextAttributes& attributes, platform::Range, bool&) {
        if (attributes.attachment && attributes.attachment != previous)
            found.push_back(attributes.attachment);
        previous = attributes.attachment;
    });
    return found;
}
