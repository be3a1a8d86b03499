#pragma once

#include "platform/foundation/PropertyValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct Notification {
    std::string name;
    // The object the notification is about, compared by identity only.
    const void* object = nullptr;
    PropertyValue userInfo;
};

// Delivers posted notifications, synchronously on the posting thread, to the observers whose name and object
// match; an observer registered with an empty name or a null object matches any. An observer removed while a
// notification is being delivered is not called afterwards.
class NotificationCenter {
public:
    using Token = uint64_t;
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();
    NotificationCenter() = default;

    // `observer` identifies the registration for removeObserver and may be null when only the token is kept.
    Token addObserver(const void* observer, std::string name, const void* object, Callback callback);
    void post(const std::string& name, const void* object = nullptr,
              PropertyValue userInfo = PropertyValue::Dictionary());
    void post(const Notification& notification);

    void removeObserver(const void* observer);
    // Removes the registrations of `observer` for `name` and `object`; an empty name or a null object stands
    // for any.
    void removeObserver(const void* observer, const std::string& name, const void* object);
    void removeObserverWithToken(Token token);

private:
    struct Registration {
        Token token;
        const void* observer;
        std::string name;
        const void* object;
        Callback callback;
        bool removed = false;
    };

    void removeWhere(const std::function<bool(const Registration&)>& predicate);

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Registration>> m_registrations;
    Token m_nextToken = 1;
};

} // namespace platform
