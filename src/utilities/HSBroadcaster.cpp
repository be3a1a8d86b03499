#include "utilities/HSBroadcaster.h"

#include "platform/foundation/Exception.h"

#include <algorithm>

void HSBroadcaster::addObserver(const std::shared_ptr<HSObserver>& observer) {
    PLATFORM_PARAMETER_ASSERT(observer);
    registerObserver(observer, true);
}

HSBroadcaster::Registration& HSBroadcaster::registerObserver(const std::shared_ptr<HSObserver>& observer,
                                                             bool forAllSenders) {
    if (Registration* existing = registrationOf(observer.get())) {
        if (!existing->observer.expired())
            return *existing;
        // A freed observer's address came back for a new one.
        unregister(*existing);
    }
    auto registration = std::make_unique<Registration>(Registration{observer.get(), observer, {}, m_nextOrder++});
    Registration& added = *registration;
    m_byObserver[observer.get()] = registration.get();
    m_registrations.push_back(std::move(registration));
    if (forAllSenders)
        m_forAllSenders.push_back(&added);
    return added;
}

void HSBroadcaster::addObserverSender(const std::shared_ptr<HSObserver>& observer, const void* sender) {
    PLATFORM_PARAMETER_ASSERT(sender);
    PLATFORM_PARAMETER_ASSERT(observer);
    Registration& registration = registerObserver(observer, false);
    m_senderMapExists = true;
    if (registration.senders.insert(sender).second)
        m_bySender[sender].push_back(&registration);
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
    if (registration->senders.erase(sender))
        unindexSender(*registration, sender);
    if (registration->senders.empty())
        unregister(*registration);
}

void HSBroadcaster::removeAnyObserversWithSender(const void* sender) {
    PLATFORM_PARAMETER_ASSERT(sender);
    std::vector<const HSObserver*> affected;
    if (auto found = m_bySender.find(sender); found != m_bySender.end())
        for (const Registration* registration : found->second)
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
    for (const void* sender : registration.senders)
        unindexSender(registration, sender);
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
    // Registrations that gained a sender stay in the list for every sender until here: they are skipped.
    std::erase_if(m_forAllSenders, [](const Registration* registration) {
        return registration->removed || !registration->senders.empty();
    });
    std::erase_if(m_registrations, [](const auto& registration) { return registration->removed; });
    m_removedCount = 0;
}

void HSBroadcaster::unindexSender(Registration& registration, const void* sender) {
    auto found = m_bySender.find(sender);
    if (found == m_bySender.end())
        return;
    std::erase(found->second, &registration);
    if (found->second.empty())
        m_bySender.erase(found);
}

std::vector<HSBroadcaster::Registration*> HSBroadcaster::recipientsOf(const void* sender) const {
    std::vector<Registration*> result;
    for (Registration* registration : m_forAllSenders)
        if (!registration->removed && registration->senders.empty())
            result.push_back(registration);
    auto found = m_bySender.find(sender);
    if (found == m_bySender.end())
        return result;
    const auto forAllCount = static_cast<std::ptrdiff_t>(result.size());
    result.insert(result.end(), found->second.begin(), found->second.end());
    auto byOrder = [](const Registration* a, const Registration* b) { return a->order < b->order; };
    std::sort(result.begin() + forAllCount, result.end(), byOrder);
    std::inplace_merge(result.begin(), result.begin() + forAllCount, result.end(), byOrder);
    return result;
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
