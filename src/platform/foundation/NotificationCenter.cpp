#include "platform/foundation/NotificationCenter.h"

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const void* observer, std::string name, const void* object,
                                                          Callback callback) {
    std::lock_guard lock(m_mutex);
    Token token = m_nextToken++;
    m_registrations.push_back(
        std::make_shared<Registration>(Registration{token, observer, std::move(name), object, std::move(callback)}));
    return token;
}

void NotificationCenter::post(const std::string& name, const void* object, PropertyValue userInfo) {
    post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& registration : m_registrations) {
            if ((registration->name.empty() || registration->name == notification.name) &&
                (!registration->object || registration->object == notification.object))
                matching.push_back(registration);
        }
    }
    for (const auto& registration : matching) {
        Callback callback;
        {
            std::lock_guard lock(m_mutex);
            if (registration->removed)
                continue;
            callback = registration->callback;
        }
        callback(notification);
    }
}

void NotificationCenter::removeWhere(const std::function<bool(const Registration&)>& predicate) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_registrations, [&](const std::shared_ptr<Registration>& registration) {
        if (!predicate(*registration))
            return false;
        registration->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* observer) {
    removeWhere([observer](const Registration& registration) { return registration.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name, const void* object) {
    removeWhere([&](const Registration& registration) {
        return registration.observer == observer && (name.empty() || registration.name == name) &&
               (!object || registration.object == object);
    });
}

void NotificationCenter::removeObserverWithToken(Token token) {
    removeWhere([token](const Registration& registration) { return registration.token == token; });
}

} // namespace platform
