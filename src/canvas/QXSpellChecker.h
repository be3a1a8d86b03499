#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Spelling of canvas text through Enchant with an English dictionary. Without a dictionary every text is
// spelled correctly. Words ignored for a document are kept per document tag.
class QXSpellChecker {
public:
    // The dictionary of the language ("en_US"), when Enchant has one.
    explicit QXSpellChecker(const std::string& language = "en_US");
    virtual ~QXSpellChecker();
    QXSpellChecker(const QXSpellChecker&) = delete;
    QXSpellChecker& operator=(const QXSpellChecker&) = delete;

    static QXSpellChecker& shared();

    bool hasDictionary() const { return m_dictionary != nullptr; }
    // The byte range (location, length) of the first misspelled word at or after `start`; location npos when
    // there is none.
    std::pair<size_t, size_t> checkSpellingOfString(const std::string& text, size_t start, int64_t tag) const;
    // The byte ranges of every misspelled word, in order.
    std::vector<std::pair<size_t, size_t>> misspelledRanges(const std::string& text, int64_t tag) const;
    virtual bool isWordMisspelled(const std::string& word) const;
    // The dictionary's suggestions for a word, best first; none without a dictionary.
    virtual std::vector<std::string> guessesForWord(const std::string& word) const;

    bool hasIgnoredWords(int64_t tag) const { return m_ignored.contains(tag); }
    void setIgnoredWords(const std::set<std::string>& words, int64_t tag) { m_ignored[tag] = words; }
    void ignoreWord(const std::string& word, int64_t tag) { m_ignored[tag].insert(word); }
    std::set<std::string> ignoredWords(int64_t tag) const {
        auto found = m_ignored.find(tag);
        return found == m_ignored.end() ? std::set<std::string>{} : found->second;
    }
    // Forgets the words ignored under the tag.
    void closeSpellDocumentWithTag(int64_t tag) { m_ignored.erase(tag); }

private:
    void* m_broker = nullptr;
    void* m_dictionary = nullptr;
    std::map<int64_t, std::set<std::string>> m_ignored;
};
