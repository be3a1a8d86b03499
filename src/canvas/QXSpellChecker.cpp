/*
 * Finds misspelled words in text by cutting it into runs of word bytes and asking an Enchant
 * dictionary about each one. The scan returns one range at a time, and the full list is built by
 * resuming it after each hit. Words are judged through a virtual method, so a subclass can replace
 * the dictionary's verdict without changing the scan.
 */
#include "canvas/QXSpellChecker.h"

#include <enchant.h>

#include <cctype>

namespace {

// Bytes from 0x80 up count as letters, so the bytes of a multi-byte UTF-8 character are never
// split between words.
bool isWordByte(unsigned char c) {
    return std::isalpha(c) || c >= 0x80 || c == '\'';
}

} // namespace

QXSpellChecker::QXSpellChecker(const std::string& language) {
    EnchantBroker* broker = enchant_broker_init();
    if (!broker)
        return;
    m_broker = broker;
    // Asks whether the dictionary exists before requesting it; if not, the pointer stays null and
    // the lookups below return early.
    if (!language.empty() && enchant_broker_dict_exists(broker, language.c_str()))
        m_dictionary = enchant_broker_request_dict(broker, language.c_str());
}

QXSpellChecker::~QXSpellChecker() {
    auto* broker = static_cast<EnchantBroker*>(m_broker);
    // The dictionary belongs to the broker, so it has to be released first.
    if (m_dictionary)
        enchant_broker_free_dict(broker, static_cast<EnchantDict*>(m_dictionary));
    if (broker)
        enchant_broker_free(broker);
}

QXSpellChecker& QXSpellChecker::shared() {
    static QXSpellChecker checker;
    return checker;
}

bool QXSpellChecker::isWordMisspelled(const std::string& word) const {
    if (!m_dictionary || word.empty())
        return false;
    // Enchant answers 0 for a known word, a positive number for an unknown one and a negative
    // number for an error, so an error counts as spelled correctly.
    return enchant_dict_check(static_cast<EnchantDict*>(m_dictionary), word.c_str(), ssize_t(word.size())) > 0;
}

std::vector<std::string> QXSpellChecker::guessesForWord(const std::string& word) const {
    std::vector<std::string> guesses;
    if (!m_dictionary || word.empty())
        return guesses;
    size_t count = 0;
    auto* dictionary = static_cast<EnchantDict*>(m_dictionary);
    char** found = enchant_dict_suggest(dictionary, word.c_str(), ssize_t(word.size()), &count);
    for (size_t i = 0; found && i < count; ++i)
        guesses.emplace_back(found[i]);
    // The list belongs to Enchant and is freed once its strings have been copied.
    if (found)
        enchant_dict_free_string_list(dictionary, found);
    return guesses;
}

// In "'don't' x2y teh" the first run is trimmed to "don't", "x2y" is skipped for its digit, and
// "teh", if the dictionary rejects it, gives {12, 3}. A start in the middle of a word would have
// only its tail checked.
std::pair<size_t, size_t> QXSpellChecker::checkSpellingOfString(const std::string& text, size_t start,
                                                                int64_t tag) const {
    auto ignored = m_ignored.find(tag);
    size_t i = start;
    while (i < text.size()) {
        while (i < text.size() && !isWordByte(static_cast<unsigned char>(text[i])))
            ++i;
        size_t begin = i;
        bool digits = false;
        while (i < text.size() && (isWordByte(static_cast<unsigned char>(text[i])) || std::isdigit(text[i]))) {
            digits = digits || std::isdigit(static_cast<unsigned char>(text[i]));
            ++i;
        }
        size_t end = i;
        // Outer apostrophes are taken as quotation marks, inner ones as part of the word. A run of
        // apostrophes alone trims to nothing and is skipped.
        while (end > begin && text[end - 1] == '\'')
            --end;
        while (begin < end && text[begin] == '\'')
            ++begin;
        if (end <= begin || digits)
            continue;
        std::string word = text.substr(begin, end - begin);
        // Ignored words are matched exactly, including case, after the trimming.
        if (ignored != m_ignored.end() && ignored->second.contains(word))
            continue;
        if (isWordMisspelled(word))
            return {begin, end - begin};
    }
    return {std::string::npos, 0};
}

std::vector<std::pair<size_t, size_t>> QXSpellChecker::misspelledRanges(const std::string& text, int64_t tag) const {
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t position = 0;
    for (;;) {
        auto [location, length] = checkSpellingOfString(text, position, tag);
        if (location == std::string::npos || length == 0)
            return ranges;
        ranges.emplace_back(location, length);
        // Resuming at the word's end moves forward each time, so the loop finishes. An apostrophe
        // left there, as in "teh'", forms an empty run and is passed over.
        position = location + length;
    }
}
