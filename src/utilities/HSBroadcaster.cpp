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
    if (forAllSenders) {
        m_forAllSenders.push_back(&added);
        forAllSendersChanged();
    }
    return added;
}

void HSBroadcaster::addObserverSender(const std::shared_ptr<HSObserver>& observer, const void* sender) {
    PLATFORM_PARAMETER_ASSERT(sender);
    PLATFORM_PARAMETER_ASSERT(observer);
    Registration& registration = registerObserver(observer, false);
    m_senderMapExists = true;
    const bool wasForAllSenders = registration.senders.empty();
    if (!registration.senders.insert(sender).second)
        return;
    // An observer of every sender that gains a sender observes only its senders from now on.
    if (wasForAllSenders)
        forAllSendersChanged();
    SenderRecipients& recipients = m_bySender[sender];
    auto later = std::upper_bound(recipients.own.begin(), recipients.own.end(), registration.order,
                                  [](uint64_t order, const Registration* other) { return order < other->order; });
    recipients.own.insert(later, &registration);
    recipients.merged.reset();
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
        for (const Registration* registration : found->second.own)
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
    if (registration.senders.empty())
        forAllSendersChanged();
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
    forAllSendersChanged();
}

void HSBroadcaster::unindexSender(Registration& registration, const void* sender) {
    auto found = m_bySender.find(sender);
    if (found == m_bySender.end())
        return;
    std::erase(found->second.own, &registration);
    found->second.merged.reset();
    // A delivery in progress holds its own reference to the merged list.
    if (found->second.own.empty())
        m_bySender.erase(found);
}

std::shared_ptr<const std::vector<HSBroadcaster::Registration*>>
HSBroadcaster::recipientsOf(SenderRecipients& recipients) const {
    if (recipients.merged && recipients.mergedGeneration == m_forAllGeneration)
        return recipients.merged;
    auto merged = std::make_shared<std::vector<Registration*>>();
    for (Registration* registration : m_forAllSenders)
        if (!registration->removed && registration->senders.empty())
            merged->push_back(registration);
    const auto forAllCount = static_cast<std::ptrdiff_t>(merged->size());
    merged->insert(merged->end(), recipients.own.begin(), recipients.own.end());
    auto byOrder = [](const Registration* a, const Registration* b) { return a->order < b->order; };
    std::inplace_merge(merged->begin(), merged->begin() + forAllCount, merged->end(), byOrder);
    recipients.merged = std::move(merged);
    recipients.mergedGeneration = m_forAllGeneration;
    return recipients.merged;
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
