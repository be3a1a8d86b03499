#include "utilities/HSBroadcaster.h"

#include "platform/foundation/Exception.h"

#include <algorithm>

void HSBroadcaster::addObserver(const std::shared_ptr<HSObserver>& observer) {
    PLATFORM_PARAMETER_ASSERT(observer);
    if (Registration* existing = registrationOf(observer.get())) {
        if (!existing->observer.expired())
            return;
        // A freed observer's address came back for a new one.
        unregister(*existing);
    }
    auto registration = std::make_unique<Registration>(Registration{observer.get(), observer, {}, false});
    m_byObserver[observer.get()] = registration.get();
    m_registrations.push_back(std::move(registration));
}

void HSBroadcaster::addObserverSender(const std::shared_ptr<HSObserver>& observer, const void* sender) {
    PLATFORM_PARAMETER_ASSERT(sender);
    addObserver(observer);
    m_senderMapExists = true;
    registrationOf(observer.get())->senders.insert(sender);
}

void HSBroadcaster::removeObserver(const HSObserver* observer) {
    PLATFORM_PARAMETER_ASSERT(observer);
    if (Registration* registration = registrationOf(observer))
        unregister(*registration);
}

void HSBroadcaster::removeObserverSender(const HSObserver* observer, const void* sender) {
    if (!sender || !m_senderMapExists) {
        removeObserver(observer);
        return;
    }
    Registration* registration = registrationOf(observer);
    // An observer registered for every sender stays registered.
    if (!registration || registration->senders.empty())
        return;
    registration->senders.erase(sender);
    if (registration->senders.empty())
        unregister(*registration);
}

void HSBroadcaster::removeAnyObserversWithSender(const void* sender) {
    PLATFORM_PARAMETER_ASSERT(sender);
    std::vector<const HSObserver*> affected;
    for (const auto& registration : m_registrations)
        if (!registration->removed && registration->senders.count(sender))
            affected.push_back(registration->key);
    for (const HSObserver* observer : affected)
        removeObserverSender(observer, sender);
}

HSBroadcaster::Registration* HSBroadcaster::registrationOf(const HSObserver* observer) const {
    auto found = m_byObserver.find(observer);
    return found == m_byObserver.end() ? nullptr : found->second;
}

void HSBroadcaster::unregister(Registration& registration) {
    registration.removed = true;
    registration.senders.clear();
    if (auto found = m_byObserver.find(registration.key); found != m_byObserver.end() && found->second == &registration)
        m_byObserver.erase(found);
    // Removed registrations are swept out in batches, so that removing many observers stays linear.
    if (++m_removedCount > m_registrations.size() / 2 && m_delivering == 0)
        compact();
}

void HSBroadcaster::compact() {
    if (m_removedCount == 0)
        return;
    std::erase_if(m_registrations, [](const auto& registration) { return registration->removed; });
    m_removedCount = 0;
}

std::shared_ptr<HSObserver> HSBroadcaster::recipient(Registration& registration, const void* sender) {
    if (registration.removed)
        return nullptr;
    if (sender && !registration.senders.empty() && !registration.senders.count(sender))
        return nullptr;
    auto observer = registration.observer.lock();
    if (!observer)
        unregister(registration);
    return observer;
}
