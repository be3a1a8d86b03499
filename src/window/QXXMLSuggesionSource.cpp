/*
 * Loads a word list from XML on demand and filters it by prefix. wordsForBase asks words, which
 * fetches the bytes through xmlData and parses them in readWords, so a subclass can replace
 * xmlData alone.
 */
#include "window/QXXMLSuggesionSource.h"

#include "platform/foundation/Data.h"
#include "platform/xml/XMLDocument.h"

#include <sys/stat.h>

namespace {

// A word list larger than this is not read: the file is not a word list.
constexpr off_t MaximumFileSize = 64 * 1024 * 1024;

} // namespace

std::optional<platform::Data> QXXMLSuggesionSource::xmlData() {
    const std::string path = filepath();
    struct stat info {};
    // Directories and devices are refused before reading; a file of exactly MaximumFileSize bytes
    // still passes.
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaximumFileSize)
        return std::nullopt;
    platform::Data data;
    if (!platform::Data::readFile(path, data))
        return std::nullopt;
    return data;
}

void QXXMLSuggesionSource::readWords(const platform::Data& data) {
    // The XML layer never loads a DTD, expands external entities or uses the network.
    platform::Error error;
    auto document = platform::XMLDocument::withData(data, platform::XMLDocumentTidyXML, &error);
    if (!document)
        return;
    auto nodes = document.nodesForXPath(xpath(), &error);
    if (!nodes)
        return;
    std::vector<std::string> words;
    for (const auto& node : *nodes)
        words.push_back(node.stringValue());
    // Stored only after parsing and the query have both succeeded; a failure leaves m_words unset,
    // which is what makes words try again.
    m_words = std::move(words);
}

const std::optional<std::vector<std::string>>& QXXMLSuggesionSource::words() {
    if (!m_words && !xpath().empty())
        if (auto data = xmlData())
            readWords(*data);
    return m_words;
}

std::vector<std::string> QXXMLSuggesionSource::wordsForBase(const std::string& base) {
    std::vector<std::string> found;
    // The match is by bytes and case-sensitive: "ab" finds "abc" but not "Abc", and an empty base
    // finds every word.
    if (const auto& list = words())
        for (const auto& word : *list)
            if (word.compare(0, base.size(), base) == 0)
                found.push_back(word);
    return found;
}
