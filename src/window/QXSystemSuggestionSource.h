#pragma once

#include "platform/foundation/Exception.h"
#include "window/QXSuggestionSource.h"

// The platform's own completions: the completion service offers them by the source's type and never asks
// the source for words.
class QXSystemSuggestionSource : public QXSuggestionSource {
public:
    explicit QXSystemSuggestionSource(platform::PropertyValue::Dictionary settings)
        : QXSuggestionSource(std::move(settings)) {}
    std::vector<std::string> wordsForBase(const std::string&) override {
        platform::assertionFailure("Get from system way");
        return {};
    }
};
