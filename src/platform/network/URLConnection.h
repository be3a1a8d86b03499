#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// One GET request over HTTP or HTTPS.
struct URLRequest {
    std::string url;
    double timeoutInterval = 60.0;            // seconds for the whole transfer
    size_t maximumBodyLength = 4 * 1024 * 1024; // a longer reply fails
    std::string userAgent = "Plexmora";
    double connectionTimeoutInterval = 60.0; // seconds for reaching the server (at most timeoutInterval)
};

struct URLResponse {
    long statusCode = 0;
    std::string MIMEType;         // the Content-Type without parameters, lower case
    std::string textEncodingName; // its "charset" parameter as sent; empty when none
};

// Synchronous HTTP through libcurl. Only http and https are spoken, redirects are not followed (a reply cannot
// send the request to another host or path), and a reply whose status is 400 or above counts as a failure.
// Blocks the calling thread; safe to call from any thread.
class URLConnection {
public:
    static constexpr const char* ErrorDomain = "URLErrorDomain";
    enum Code : int64_t { CannotConnect = 1, TimedOut = 2, BadServerResponse = 3, ReplyTooLong = 4, Other = 5 };

    // The body, or nullopt with the error.
    static std::optional<Data> sendSynchronousRequest(const URLRequest& request, URLResponse* response,
                                                      Error* error = nullptr);
};

// Percent-escapes every byte but the unreserved characters (ASCII letters, digits, "-", ".", "_", "~").
std::string percentEscapedUnreserved(const std::string& text);

} // namespace platform
