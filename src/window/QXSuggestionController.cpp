/*
 * Loads the suggestion sources from the user defaults on first use, edits the list in memory and
 * merges the words of the enabled sources into one completion list. Adding, replacing and removing
 * load the list first, change it and then post a notification. Such an edit reaches the user
 * defaults only through synchronize(), and a reload() before that drops it. Callers of
 * sharedInstance() work on the same list.
 */
#include "window/QXSuggestionController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/TextUtilities.h"
#include "window/QXSuggestionSource.h"

#include <algorithm>
#include <set>

QXSuggestionController& QXSuggestionController::sharedInstance() {
    static QXSuggestionController controller;
    return controller;
}

const std::vector<std::shared_ptr<QXSuggestionSource>>& QXSuggestionController::suggestionSources() {
    if (m_loaded)
        return m_list;
    // Set before reading, so a list that ends up empty counts as loaded and is not read again on
    // each call.
    m_loaded = true;
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    auto stored = defaults.objectForKey(QXSuggestionSources);
    // A stored empty array is treated like a missing one: after an empty list is synchronized, the
    // next load brings the system source back and writes it to the defaults.
    if (!stored.isArray() || stored.arrayValue().empty()) {
        platform::PropertyValue::Dictionary system;
        system[QXSuggestionSourceType] = QXSuggestionSource::SystemType;
        system[QXSuggestionSourceUID] = SystemUID;
        system[QXSuggestionSourceEnabled] = true;
        system[QXSuggestionSourceName] = platform::localizedString("System");
        stored = platform::PropertyValue::Array{platform::PropertyValue(system)};
        defaults.setObjectForKey(stored, QXSuggestionSources);
    }
    // Records that are no dictionary or have an unknown type are skipped, so the list holds no
    // null pointers. What is skipped here is also absent from the next synchronize().
    for (const auto& record : stored.arrayValue())
        if (record.isDictionary())
            if (auto source = QXSuggestionSource::withDictionary(record.dictionaryValue()))
                m_list.push_back(std::move(source));
    return m_list;
}

std::vector<std::shared_ptr<QXSuggestionSource>> QXSuggestionController::activeSuggessionSources() {
    std::vector<std::shared_ptr<QXSuggestionSource>> active;
    for (const auto& source : suggestionSources())
        if (source->enable())
            active.push_back(source);
    return active;
}

std::shared_ptr<QXSuggestionSource> QXSuggestionController::suggestionForUID(const std::string& uid) {
    for (const auto& source : suggestionSources())
        if (source->uid() == uid)
            return source;
    return nullptr;
}

void QXSuggestionController::changed() {
    platform::NotificationCenter::defaultCenter().post(QXSuggestionSourcesDidChangeNotification, this);
}

std::shared_ptr<QXSuggestionSource> QXSuggestionController::addSourceWithType(const std::string& type, size_t index) {
    // Load first: inserting into a list not yet read would put the stored sources behind the new
    // one when they are loaded later.
    suggestionSources();
    auto source = QXSuggestionSource::withType(type);
    if (!source)
        return nullptr;
    // An index at or past the end appends. With three sources, index 1 makes the new one second,
    // while 3 and 7 both make it last.
    m_list.insert(index < m_list.size() ? m_list.begin() + std::ptrdiff_t(index) : m_list.end(), source);
    changed();
    return source;
}

void QXSuggestionController::replaceSourceAtIndex(size_t index, std::shared_ptr<QXSuggestionSource> source) {
    suggestionSources();
    PLATFORM_PARAMETER_ASSERT(index < m_list.size() && source);
    m_list[index] = std::move(source);
    changed();
}

void QXSuggestionController::removeSourceWithUID(const std::string& uid) {
    suggestionSources();
    // Takes out every source with the uid and posts the change even when none matched.
    // canRemoveSource() is not consulted here, so callers that protect the system source ask it
    // themselves.
    std::erase_if(m_list, [&uid](const auto& source) { return source->uid() == uid; });
    changed();
}

void QXSuggestionController::removeSourceAtIndex(size_t index) {
    suggestionSources();
    PLATFORM_PARAMETER_ASSERT(index < m_list.size());
    m_list.erase(m_list.begin() + std::ptrdiff_t(index));
    changed();
}

void QXSuggestionController::reload() {
    // The stored list is not read here but by the next suggestionSources() call, which may come
    // from an observer of this notification.
    m_list.clear();
    m_loaded = false;
    changed();
}

void QXSuggestionController::synchronize() {
    platform::PropertyValue::Array records;
    // Going through suggestionSources() rather than m_list matters: before the first load m_list
    // is empty, and writing it would overwrite the stored records.
    for (const auto& source : suggestionSources())
        records.emplace_back(source->dictionary());
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::PropertyValue(records),
                                                                   QXSuggestionSources);
}

bool QXSuggestionController::isAutomaticSuggestionsActive() {
    return platform::UserDefaults::standardUserDefaults().boolForKey(QXActiveSuggestions);
}

std::vector<std::string> QXSuggestionController::completions(const std::string& text, platform::Range range,
                                                             const std::vector<std::string>& proposed, bool phrase) {
    // Outside phrase mode a range that is not found also leaves the whole text as the base.
    std::string base = text;
    if (!phrase && range.found())
        base = platform::substringWithRange(text, range);
    std::vector<std::string> words;
    std::set<std::string> seen;
    auto add = [&](const std::string& word) {
        if (seen.insert(word).second)
            words.push_back(word);
    };
    // Source order decides word order. If the platform proposes cat, car and another source gives
    // car, cart, the result is cat, car, cart with the system source first, and car, cart, cat
    // with it second.
    for (const auto& source : activeSuggessionSources()) {
        // The system source must not reach wordsForBase(), which raises an assertion there; its
        // words arrive through `proposed`.
        if (source->type() == std::string(QXSuggestionSource::SystemType)) {
            if (!phrase)
                for (const auto& word : proposed)
                    add(word);
            continue;
        }
        for (const auto& word : source->wordsForBase(base))
            add(word);
    }
    if (phrase)
        for (auto& word : words) {
            // decodeUtf8 moves `first` past the first character, which may take several bytes. For
            // "über" it becomes 2, so "ü" is upper-cased as a whole and "ber" is appended
            // unchanged.
            size_t first = 0;
            platform::decodeUtf8(word, first);
            word = platform::uppercaseString(word.substr(0, first)) + word.substr(first);
        }
    return words;
}
