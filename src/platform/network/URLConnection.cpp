#include "platform/network/URLConnection.h"

#include "platform/foundation/Format.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Body {
    std::vector<uint8_t> bytes;
    size_t limit = 0;
    bool overflow = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* context) {
    auto* body = static_cast<Body*>(context);
    const size_t length = size * count;
    if (body->bytes.size() + length > body->limit) {
        body->overflow = true;
        return 0;
    }
    body->bytes.insert(body->bytes.end(), data, data + length);
    return length;
}

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "text/xml; charset=UTF-8" → ("text/xml", "UTF-8"); quotes around the charset go.
void parseContentType(const char* header, URLResponse& response) {
    if (!header)
        return;
    const std::string value = header;
    const size_t semicolon = value.find(';');
    response.MIMEType = lowercased(trimmed(value.substr(0, semicolon)));
    size_t at = semicolon;
    while (at != std::string::npos) {
        const size_t next = value.find(';', at + 1);
        const std::string parameter = trimmed(value.substr(at + 1, next == std::string::npos ? next : next - at - 1));
        if (lowercased(parameter).starts_with("charset=")) {
            std::string charset = trimmed(parameter.substr(8));
            if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
                charset = charset.substr(1, charset.size() - 2);
            response.textEncodingName = charset;
        }
        at = next;
    }
}

} // namespace

std::optional<Data> URLConnection::sendSynchronousRequest(const URLRequest& request, URLResponse* response,
                                                          Error* error) {
    initialiseOnce();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        setError(error, Error(ErrorDomain, Other, "The request could not be made."));
        return std::nullopt;
    }
    Body body;
    body.limit = request.maximumBodyLength;
    char message[CURL_ERROR_SIZE] = {};
    const long timeout = static_cast<long>(std::max(0.001, request.timeoutInterval) * 1000);
    const long connectTimeout =
        static_cast<long>(std::clamp(request.connectionTimeoutInterval, 0.001, std::max(0.001, request.timeoutInterval)) *
                          1000);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connectTimeout);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, message);
    const CURLcode code = curl_easy_perform(handle);

    URLResponse received;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &received.statusCode);
    char* contentType = nullptr;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType);
    parseContentType(contentType, received);
    if (response)
        *response = received;

    if (code != CURLE_OK) {
        const std::string reason = message[0] ? message : curl_easy_strerror(code);
        if (body.overflow)
            setError(error, Error(ErrorDomain, ReplyTooLong, "The reply of the server is too long.",
                                  format("More than %zu bytes.", body.limit)));
        else if (code == CURLE_OPERATION_TIMEDOUT)
            setError(error, Error(ErrorDomain, TimedOut, "The request timed out.", reason));
        else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                 code == CURLE_COULDNT_RESOLVE_PROXY)
            setError(error, Error(ErrorDomain, CannotConnect, "The server could not be reached.", reason));
        else
            setError(error, Error(ErrorDomain, Other, "The request failed.", reason));
        return std::nullopt;
    }
    if (received.statusCode >= 400) {
        setError(error, Error(ErrorDomain, BadServerResponse, "The server refused the request.",
                              format("HTTP status %ld.", received.statusCode)));
        return std::nullopt;
    }
    return Data(std::move(body.bytes));
}

std::string percentEscapedUnreserved(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string result;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            result += static_cast<char>(c);
        } else {
            result += '%';
            result += digits[c >> 4];
            result += digits[c & 15];
        }
    }
    return result;
}

} // namespace platform
