#pragma once

#include "platform/text/Range.h"

#include <memory>
#include <string>
#include <vector>

class QXSuggestionSource;

inline constexpr const char QXSuggestionSources[] = "QXSuggestionSources";
inline constexpr const char QXActiveSuggestions[] = "QXActiveSuggestions";
inline constexpr const char QXSuggestionSourcesDidChangeNotification[] = "SuggestionSourcesDidChangeNotification";
inline constexpr const char QXTextFieldAutocompleted[] = "QXTextFieldAutocompleted";

// Keeps the list of suggestion sources (stored in the user defaults under "QXSuggestionSources"), the switch
// of automatic suggestions, and merges the words of the enabled sources into one completion list.
class QXSuggestionController {
public:
    static constexpr const char* SystemUID = "QXSuggestionSystem";

    static QXSuggestionController& sharedInstance();

    // The list, read from the user defaults on first use (the built-in system source when none is stored).
    const std::vector<std::shared_ptr<QXSuggestionSource>>& suggestionSources();
    std::vector<std::shared_ptr<QXSuggestionSource>> activeSuggessionSources();
    std::shared_ptr<QXSuggestionSource> suggestionForUID(const std::string& uid);
    static bool canRemoveSource(const std::string& uid) { return uid != SystemUID; }
    static bool canEditSource(const std::string& uid) { return uid != SystemUID; }
    std::shared_ptr<QXSuggestionSource> addSourceWithType(const std::string& type, size_t index);
    void replaceSourceAtIndex(size_t index, std::shared_ptr<QXSuggestionSource> source);
    void removeSourceWithUID(const std::string& uid);
    void removeSourceAtIndex(size_t index);
    void reload();
    // Writes the sources' records to the user defaults.
    void synchronize();
    static bool isAutomaticSuggestionsActive();

    // The completion list for a text: in phrase mode the whole text is the base and the platform's words take
    // no part; otherwise the base is the text in the partial-word range. Each word once, at its first place.
    std::vector<std::string> completions(const std::string& text, platform::Range partialWordRange,
                                         const std::vector<std::string>& proposed, bool phrase);

private:
    void changed();

    std::vector<std::shared_ptr<QXSuggestionSource>> m_list;
    bool m_loaded = false;
};
