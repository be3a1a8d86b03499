#pragma once

#include "platform/foundation/PropertyValue.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr const char QXInfoUserTypeKey[] = "type";
inline constexpr const char QXInfoUserURLKey[] = "url";
inline constexpr const char QXUpdateUserNotification[] = "update";
inline constexpr const char QXInfoUserNotification[] = "info";

// The application's user notifications: each is kept in the delivered list until it is activated or removed,
// and handed to the desktop's presenter when one is set. Activating an update notification opens its address
// and removes it; any other notification is left alone.
class QXUserNotifications {
public:
    struct Notification {
        std::string identifier;
        std::string title;
        std::string informativeText;
        std::string soundName;
        platform::PropertyValue::Dictionary userInfo;
    };
    static QXUserNotifications& shared();

    void sendWithTitleAndMessage(const std::string& title, const std::string& message);
    void sendWithTitleAndMessageAndSound(const std::string& title, const std::string& message,
                                         const std::string& sound);
    void sendWithTitleAndMessageUserInfo(const std::string& title, const std::string& message,
                                         const platform::PropertyValue::Dictionary& userInfo);
    void deliver(Notification notification);

    const std::vector<Notification>& deliveredNotifications() const { return m_delivered; }
    void removeDeliveredNotification(const std::string& identifier);
    // A click on the notification.
    void activate(const std::string& identifier);
    // Shows a notification on the desktop; none headless.
    void setPresenter(std::function<void(const Notification&)> presenter) { m_presenter = std::move(presenter); }

private:
    std::vector<Notification> m_delivered;
    std::function<void(const Notification&)> m_presenter;
    uint64_t m_next = 1;
};
