/*
 * Writes a working interval as text such as "08:00 - 12:00" and reads typed text back into a new
 * interval node. Reading splits the text at dashes, completes bare hours with minutes and fills in
 * a missing end from the default interval. Text without a usable start is accepted but yields no
 * interval; only an end at or past midnight is refused.
 */
#include "project/QXWorkingTimeFormatter.h"

#include "platform/foundation/Format.h"
#include "platform/text/TextUtilities.h"
#include "project/QXWorkingTimeNode.h"

#include <cctype>
#include <optional>
#include <vector>

namespace {

// Seconds since midnight of "H:MM" (hour capped at 23, minute at 59); none for other text.
std::optional<int64_t> timeOfDay(const std::string& text) {
    // "8:5" gives 29100 seconds, and "25:70" is capped to 23:59, which is 86340. The limit of four
    // digits per part keeps stoll from overflowing.
    const std::string t = platform::trimmedWhitespace(text);
    const size_t colon = t.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= t.size())
        return std::nullopt;
    auto number = [](const std::string& digits) -> std::optional<int64_t> {
        if (digits.empty() || digits.size() > 4)
            return std::nullopt;
        for (char c : digits)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
        return std::stoll(digits);
    };
    auto hour = number(t.substr(0, colon)), minute = number(t.substr(colon + 1));
    if (!hour || !minute)
        return std::nullopt;
    return std::min<int64_t>(*hour, 23) * 3600 + std::min<int64_t>(*minute, 59) * 60;
}

void noBeep() {}

} // namespace

// Answers a reference to the one shared pointer, so assigning to it replaces the sound for all
// formatters. It is called without a check and must not be set to null.
void (*&QXWorkingTimeFormatter::beep())() {
    static void (*function)() = noBeep;
    return function;
}

double QXWorkingTimeFormatter::defaultWorkInterval() {
    // Zero means not set yet; the default is then 14400 seconds, or four hours.
    if (m_defaultWorkInterval == 0)
        m_defaultWorkInterval = 14400;
    return m_defaultWorkInterval;
}

std::string QXWorkingTimeFormatter::stringForObjectValue(const QXNode* object) const {
    auto* time = dynamic_cast<const QXWorkingTimeNode*>(object);
    if (!time)
        return {};
    auto text = [](int64_t seconds) {
        return platform::format("%02lld:%02d", static_cast<long long>(seconds / 3600),
                                static_cast<int>(seconds % 3600 / 60));
    };
    return text(time->startSeconds()) + " - " + text(time->endSeconds());
}

bool QXWorkingTimeFormatter::getObjectValue(std::shared_ptr<QXWorkingTimeNode>* value, const std::string& text) {
    // Empty text leaves the caller's value untouched, while other text clears it first.
    if (text.empty())
        return true;
    if (value)
        value->reset();
    // There is at least one part. Of "8-12-14" only the first two are used.
    std::vector<std::string> parts;
    for (size_t begin = 0;;) {
        const size_t dash = text.find('-', begin);
        parts.push_back(text.substr(begin, dash == std::string::npos ? std::string::npos : dash - begin));
        if (dash == std::string::npos)
            break;
        begin = dash + 1;
    }
    std::optional<std::string> startText, endText;
    if (parts.size() == 1) {
        if (!platform::trimmedWhitespace(parts[0]).empty())
            startText = parts[0];
    } else {
        startText = parts[0];
        if (!platform::trimmedWhitespace(parts[1]).empty())
            endText = parts[1];
    }
    // A lone "8" or "8:" is taken as unfinished and yields no interval, while "8:00" and "8-" both
    // give 08:00-12:00 with the default interval.
    const bool hasColon = startText && startText->find(':') != std::string::npos && startText->back() != ':';
    if (!hasColon && parts.size() < 2)
        return true;
    if (!startText || platform::trimmedWhitespace(*startText).empty())
        return true;
    auto withMinutes = [](std::string part) {
        return part.find(':') == std::string::npos ? platform::trimmedWhitespace(part) + ":00" : part;
    };
    const auto start = timeOfDay(withMinutes(*startText));
    if (!start)
        return true;
    const auto interval = static_cast<int64_t>(defaultWorkInterval());
    // Also the result when the typed end cannot be read. With the default interval, a start of
    // 20:00 gives 72000 + 14400 = 86400 and is refused below.
    int64_t end = *start + interval;
    if (auto typed = endText ? timeOfDay(withMinutes(*endText)) : std::nullopt)
        end = *typed;
    // An end that is not after the start is replaced, with a beep: "14-12" becomes 14:00-18:00.
    if (*start >= end) {
        end = *start + interval;
        beep()();
    }
    // An interval never passes midnight.
    if (end >= 86400)
        return false;
    if (value)
        *value =
            QXWorkingTimeNode::workingTimeWithStartEndTime(timeOfDayWithSeconds(*start), timeOfDayWithSeconds(end));
    return true;
}
