#include "utilities/GettingAttachments.h"

#include "platform/text/MutableAttributedString.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(GettingAttachments, AttachmentsInTextOrder) {
    auto picture = [](const std::string& name) {
        return std::make_shared<TextAttachment>(
            TextAttachment::withContents(name, Data(std::string("\x89PNG\r\n\x1a\n", 8))));
    };
    AttachmentRef first = picture("first.png"), second = picture("second.png");
    MutableAttributedString text("a");
    TextAttributes attributes;
    attributes.attachment = first;
    text.appendString(std::u16string_view(u"\uFFFC"), attributes);
    text.appendString(std::string_view(" b "), {});
    attributes.attachment = second;
    text.appendString(std::u16string_view(u"\uFFFC"), attributes);
    attributes.attachment = first; // the first picture again, right after the second
    text.appendString(std::u16string_view(u"\uFFFC"), attributes);
    attributes.font = FontDescriptor{};
    text.appendString(std::u16string_view(u"\uFFFC"), attributes); // same object, other formatting: same run

    EXPECT_EQ(attachments(text), (std::vector<AttachmentRef>{first, second, first}));
    EXPECT_TRUE(attachments(AttributedString("no pictures")).empty());
    EXPECT_TRUE(attachments(AttributedString()).empty());
}
