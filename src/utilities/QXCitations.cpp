#include "utilities/QXCitations.h"

#include "platform/network/URLConnection.h"

#include <cctype>

namespace {

std::optional<std::string> unescaped(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return std::nullopt;
        result += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return result;
}

} // namespace

std::optional<std::string> citationURLForSourceUIDCitationUIDInfo(const std::string& source,
                                                                  const std::string& citation,
                                                                  const std::string& info) {
    if (source.empty())
        return std::nullopt;
    std::string url = std::string(QXCitationScheme) + "://" + platform::percentEscapedUnreserved(source);
    if (!citation.empty())
        url += "/" + platform::percentEscapedUnreserved(citation);
    if (!info.empty())
        url += "#" + platform::percentEscapedUnreserved(info);
    return url;
}

bool getSourceUIDCitationUIDInfo(const std::string& url, std::string* source, std::string* citation,
                                 std::string* info) {
    const std::string prefix = std::string(QXCitationScheme) + "://";
    if (url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::string rest = url.substr(prefix.size());
    std::optional<std::string> fragment;
    if (size_t hash = rest.find('#'); hash != std::string::npos) {
        fragment = unescaped(rest.substr(hash + 1));
        if (!fragment)
            return false;
        rest.erase(hash);
    }
    size_t slash = rest.find('/');
    auto host = unescaped(rest.substr(0, slash));
    std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
    while (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    auto citationText = unescaped(path);
    if (!host || host->empty() || !citationText)
        return false;
    if (source)
        *source = *host;
    if (citation)
        *citation = *citationText;
    if (info && fragment)
        *info = *fragment;
    return true;
}

bool isCitationLink(const platform::TextLink& link) {
    return link.isURL && getSourceUIDCitationUIDInfo(link.target, nullptr, nullptr, nullptr);
}

std::vector<QXCitationEntry> citations(const platform::AttributedString& text) {
    std::vector<QXCitationEntry> entries;
    size_t position = 0;
    while (position < text.length()) {
        platform::Range run;
        const auto& attributes = text.attributesAtIndex(position, &run);
        position = run.end();
        if (!attributes.link || !attributes.link->isURL)
            continue;
        QXCitationEntry entry;
        std::string citation;
        std::string info;
        if (!getSourceUIDCitationUIDInfo(attributes.link->target, &entry.source, &citation, &info))
            continue;
        if (!citation.empty())
            entry.citation = citation;
        if (!info.empty())
            entry.info = info;
        entry.index = run.location;
        entry.length = run.length;
        entries.push_back(std::move(entry));
    }
    return entries;
}
