#include "utilities/QXStringPathExtension.h"

#include "platform/foundation/RegularExpression.h"
#include "platform/text/TextUtilities.h"

#include <vector>

namespace {

// A leading "/" is a component of its own; empty components are dropped.
std::vector<std::string> pathComponents(const std::string& path) {
    std::vector<std::string> components;
    if (!path.empty() && path.front() == '/')
        components.emplace_back("/");
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

std::string appendingPathComponent(const std::string& path, const std::string& component) {
    if (component == "/")
        return path.empty() ? component : path;
    if (path.empty())
        return component;
    return path.back() == '/' ? path + component : path + "/" + component;
}

std::string deletingLastPathComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool hasPrefix(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

bool isMMCPath(const std::string& path) {
    return hasPrefix(path, "mmc:");
}

bool isLocalPath(const std::string& path) {
    return hasPrefix(path, "local:");
}

std::string stringByStandardizingPathForBasePath(const std::string& path, const std::string& base) {
    std::string result = base;
    for (const std::string& component : pathComponents(path))
        result = component == ".." ? deletingLastPathComponent(result) : appendingPathComponent(result, component);
    return result;
}

std::string stringByGeneratingRelativePathForBasePath(const std::string& path, const std::string& base) {
    std::vector<std::string> target = pathComponents(path);
    if (target.empty())
        return {};
    std::vector<std::string> folder = pathComponents(base);
    size_t common = 0;
    while (common < target.size() && common < folder.size() && target[common] == folder[common])
        ++common;
    std::string result;
    for (size_t i = common; i < folder.size(); ++i)
        result += "../";
    for (size_t i = common; i < target.size(); ++i)
        result = i == common ? result + target[i] : appendingPathComponent(result, target[i]);
    return result;
}

bool isValidAsEmail(const std::string& text) {
    static const auto expression =
        platform::RegularExpression::withPattern("[A-Z0-9a-z._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2,4}");
    return expression && expression->matches(text);
}

std::string stringByReplacingLineEndingsWithSpace(const std::string& text) {
    std::string result;
    size_t runStart = std::string::npos;
    for (size_t offset = 0; offset <= text.size();) {
        size_t start = offset;
        bool separator = offset == text.size() || platform::isWhitespaceOrControl(platform::decodeUtf8(text, offset));
        if (separator && runStart != std::string::npos) {
            if (!result.empty())
                result += ' ';
            result.append(text, runStart, start - runStart);
            runStart = std::string::npos;
        } else if (!separator && runStart == std::string::npos) {
            runStart = start;
        }
        if (start == text.size())
            break;
    }
    return result;
}
