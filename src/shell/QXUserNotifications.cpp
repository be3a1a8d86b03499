#include "shell/QXUserNotifications.h"

#include "utilities/QXReferenceOpener.h"

#include <algorithm>

QXUserNotifications& QXUserNotifications::shared() {
    static QXUserNotifications notifications;
    return notifications;
}

void QXUserNotifications::sendWithTitleAndMessage(const std::string& title, const std::string& message) {
    sendWithTitleAndMessageAndSound(title, message, "default");
}

void QXUserNotifications::sendWithTitleAndMessageAndSound(const std::string& title, const std::string& message,
                                                          const std::string& sound) {
    deliver({{}, title, message, sound, {}});
}

void QXUserNotifications::sendWithTitleAndMessageUserInfo(const std::string& title, const std::string& message,
                                                          const platform::PropertyValue::Dictionary& userInfo) {
    deliver({{}, title, message, {}, userInfo});
}

void QXUserNotifications::deliver(Notification notification) {
    notification.identifier = "notification-" + std::to_string(m_next++);
    if (m_presenter)
        m_presenter(notification);
    m_delivered.push_back(std::move(notification));
}

void QXUserNotifications::removeDeliveredNotification(const std::string& identifier) {
    std::erase_if(m_delivered, [&](const Notification& n) { return n.identifier == identifier; });
}

void QXUserNotifications::activate(const std::string& identifier) {
    auto found = std::find_if(m_delivered.begin(), m_delivered.end(),
                              [&](const Notification& n) { return n.identifier == identifier; });
    if (found == m_delivered.end())
        return;
    auto type = found->userInfo.find(QXInfoUserTypeKey);
    auto url = found->userInfo.find(QXInfoUserURLKey);
    if (type == found->userInfo.end() || !type->second.isString() ||
        type->second.stringValue() != QXUpdateUserNotification || url == found->userInfo.end() ||
        !url->second.isString())
        return;
    QXReferenceOpener::openURL(url->second.stringValue(), "WebBrowserNotFoundTitle", "WebBrowserNotFoundMsg");
    removeDeliveredNotification(identifier);
}
