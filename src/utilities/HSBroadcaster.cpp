#include "utilities/HSBroadcaster.h"

#include "platform/foundation/Exception.h"

#include <algorithm>

bool HSBroadcaster::SenderSet::insert(const void* sender) {
    if (!m_first) {
        m_first = sender;
        return true;
    }
    if (sender == m_first)
        return false;
    if (!m_more)
        m_more = std::make_unique<std::unordered_set<const void*>>();
    return m_more->insert(sender).second;
}

bool HSBroadcaster::SenderSet::erase(const void* sender) {
    if (!sender)
        return false;
    if (sender == m_first) {
        m_first = nullptr;
        if (!m_more)
            return true;
        // Another sender takes the first place.
        auto next = m_more->begin();
        m_first = *next;
        m_more->erase(next);
    } else if (!m_more || !m_more->erase(sender)) {
        return false;
    }
    if (m_more->empty())
        m_more.reset();
    return true;
}

void HSBroadcaster::RegistrationList::insert(Registration* registration) {
    if (!m_one && !m_many) {
        m_one = registration;
        return;
    }
    if (!m_many) {
        m_many = std::make_unique<std::vector<Registration*>>(1, m_one);
        m_one = nullptr;
    }
    auto later = std::upper_bound(m_many->begin(), m_many->end(), registration->order,
                                  [](uint64_t order, const Registration* other) { return order < other->order; });
    m_many->insert(later, registration);
}

void HSBroadcaster::RegistrationList::erase(const Registration* registration) {
    if (!m_many) {
        if (m_one == registration)
            m_one = nullptr;
        return;
    }
    std::erase(*m_many, registration);
    if (m_many->size() == 1) {
        m_one = m_many->front();
        m_many.reset();
    } else if (m_many->empty()) {
        m_many.reset();
    }
}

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
    if (!registration.senders.insert(sender))
        return;
    // An observer of every sender that gains a sender observes only its senders from now on.
    if (wasForAllSenders)
        forAllSendersChanged();
    SenderRecipients& recipients = m_bySender[sender];
    recipients.own.insert(&registration);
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
    registration.senders.forEach([&](const void* sender) { unindexSender(registration, sender); });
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
    found->second.own.erase(&registration);
    found->second.merged.reset();
    // A delivery in progress holds its own reference to the merged list.
    if (found->second.own.empty())
        m_bySender.erase(found);
}

std::shared_ptr<const HSBroadcaster::MergedRecipients>
HSBroadcaster::recipientsOf(SenderRecipients& recipients) const {
    if (recipients.merged && recipients.merged->generation == m_forAllGeneration)
        return recipients.merged;
    auto merged = std::make_shared<MergedRecipients>();
    std::vector<Registration*>& list = merged->registrations;
    for (Registration* registration : m_forAllSenders)
        if (!registration->removed && registration->senders.empty())
            list.push_back(registration);
    const auto forAllCount = static_cast<std::ptrdiff_t>(list.size());
    list.insert(list.end(), recipients.own.begin(), recipients.own.end());
    auto byOrder = [](const Registration* a, const Registration* b) { return a->order < b->order; };
    std::inplace_merge(list.begin(), list.begin() + forAllCount, list.end(), byOrder);
    merged->generation = m_forAllGeneration;
    recipients.merged = std::move(merged);
    return recipients.merged;
}

std::shared_ptr<HSObserver> HSBroadcaster::recipient(Registration& registration, const void* sender) {
    if (registration.removed)
        return nullptr;
    if (sender && !registration.senders.empty() && !registration.senders.contains(sender))
        return nullptr;
    auto observer = registration.observer.lock();
    if (!observer)
        unregister(registration);
    return observer;
}
