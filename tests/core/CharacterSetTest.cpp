#include "CoreTestSupport.h"

#include "core/CLCharacterSet.h"
#include "core/CLMutableCharacterSet.h"

#include <functional>
#include <vector>

TEST(CharacterSet, EveryOperationReportsNotImplemented) {
    const std::vector<std::function<void()>> operations = {
        [] { CLCharacterSet::whitespaceCharacterSet(); },
        [] { CLCharacterSet::decimalDigitCharacterSet(); },
        [] {
            CLCharacterSet::characterSetWithRange(CLRange{0, 10});
        },
        [] { CLCharacterSet::characterSetWithCharactersInString(nullptr); },
    };
    for (const auto& operation : operations)
        EXPECT_TRUE(isAssertion(raisedText(operation), "Not implemented"));
}
