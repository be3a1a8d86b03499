#include "platform/ui/ToolbarCustomizationSheet.h"
#include "platform/ui/Toolbar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::Toolbar;
using platform::ToolbarCustomizationSheet;

// Where a drag puts an item: moved within the bar (either way, to both ends), added from the sheet, or moved when
// the sheet offers an item the bar holds already; spaces and separators from the sheet are always added.
TEST(ToolbarCustomizationDropTest, ADroppedItemLandsBeforeThePlaceItWasDroppedOn) {
    const std::string flexible = Toolbar::FlexibleSpaceItemIdentifier, separator = Toolbar::SeparatorItemIdentifier;
    const std::vector<std::string> bar{"A", "B", "C", flexible, "D"};
    struct Case {
        std::string identifier;
        std::optional<size_t> from;
        size_t to;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"C", 2, 0, {"C", "A", "B", flexible, "D"}},
        {"A", 0, 2, {"B", "A", "C", flexible, "D"}},
        {"A", 0, 5, {"B", "C", flexible, "D", "A"}},
        {"A", 0, 99, {"B", "C", flexible, "D", "A"}},
        {"B", 1, 1, bar},
        {"B", 1, 2, bar},
        {"E", std::nullopt, 3, {"A", "B", "C", "E", flexible, "D"}},
        {"E", std::nullopt, 0, {"E", "A", "B", "C", flexible, "D"}},
        {"D", std::nullopt, 0, {"D", "A", "B", "C", flexible}},
        {separator, std::nullopt, 1, {"A", separator, "B", "C", flexible, "D"}},
        {flexible, std::nullopt, 5, {"A", "B", "C", flexible, "D", flexible}},
        // A place that no longer holds the item (the bar changed under the drag) changes nothing.
        {"A", 1, 0, bar},
        {"A", 7, 0, bar},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolbarCustomizationSheet::identifiersAfterDrop(bar, c.identifier, c.from, c.to), c.expected)
            << c.identifier << " from " << (c.from ? std::to_string(*c.from) : "the sheet") << " to " << c.to;
}
