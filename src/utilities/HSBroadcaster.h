#pragma once

#include "utilities/HSObserver.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Fans one observer message out to every registered observer:
//     broadcaster.send(&HSObserver::notifiedOfNodeAttach, node);
// An observer registered with senders receives only messages whose sender (the object its first argument
// points to) is one of them; messages without a sender reach it regardless.
//
// Observers are held weakly: one that is freed without being removed is never called again and is dropped
// at the next delivery. Senders are compared by identity only and never dereferenced. Observers added while
// a message is being delivered receive the next message; observers removed meanwhile receive nothing more.
class HSBroadcaster {
public:
    HSBroadcaster() = default;
    HSBroadcaster(const HSBroadcaster&) = delete;
    HSBroadcaster& operator=(const HSBroadcaster&) = delete;

    // Registers the observer for all messages; registering it again changes nothing.
    void addObserver(const std::shared_ptr<HSObserver>& observer);
    // Registers the observer and adds a sender to its senders.
    template <class Sender> void addObserverTarget(const std::shared_ptr<HSObserver>& observer, const Sender* sender) {
        addObserverSender(observer, identity(sender));
    }
    // Removes the observer with all its senders; an unknown observer is ignored.
    void removeObserver(const HSObserver* observer);
    // Removes one sender of the observer, and the observer with its last sender. Without a sender, or before
    // any observer was ever registered with one, the observer is removed completely.
    template <class Sender> void removeObserverTarget(const HSObserver* observer, const Sender* sender) {
        removeObserverSender(observer, identity(sender));
    }
    void removeObserverTarget(const HSObserver* observer, std::nullptr_t) { removeObserverSender(observer, nullptr); }
    // removeObserverTarget for every observer whose senders include this one.
    template <class Sender> void removeAnyObserversWithTarget(const Sender* sender) {
        removeAnyObserversWithSender(identity(sender));
    }

    bool isDisabled() const { return m_disabled; }
    // While disabled, nothing is delivered and nothing is kept for later.
    void setDisabled(bool disabled) { m_disabled = disabled; }

    // Disables the broadcaster (when there is one) for its lifetime, then restores the earlier state.
    class Silence {
    public:
        explicit Silence(HSBroadcaster* broadcaster)
            : m_broadcaster(broadcaster), m_wasDisabled(broadcaster && broadcaster->isDisabled()) {
            if (m_broadcaster)
                m_broadcaster->setDisabled(true);
        }
        ~Silence() {
            if (m_broadcaster)
                m_broadcaster->setDisabled(m_wasDisabled);
        }
        Silence(const Silence&) = delete;
        Silence& operator=(const Silence&) = delete;

    private:
        HSBroadcaster* m_broadcaster;
        bool m_wasDisabled;
    };

    template <class... Params, class... Args> void send(void (HSObserver::*message)(Params...), Args&&... args) {
        if (m_disabled)
            return;
        const void* sender = senderOf<Params...>(args...);
        Delivery delivery(*this);
        if (!sender) {
            for (size_t i = 0, count = m_registrations.size(); i < count; ++i)
                if (auto observer = recipient(*m_registrations[i], sender))
                    ((*observer).*message)(args...);
            return;
        }
        auto found = m_bySender.find(sender);
        if (found == m_bySender.end()) {
            // No observer names this sender: only the observers of every sender, as registered before this send.
            for (size_t i = 0, count = m_forAllSenders.size(); i < count; ++i)
                if (auto observer = recipient(*m_forAllSenders[i], sender))
                    ((*observer).*message)(args...);
            return;
        }
        // The sender's list, merged when its observers last changed; it stays whole while observers change.
        const std::shared_ptr<const MergedRecipients> recipients = recipientsOf(found->second);
        for (Registration* registration : recipients->registrations)
            if (auto observer = recipient(*registration, sender))
                ((*observer).*message)(args...);
    }

private:
    struct Registration;

    // The senders of one registration. Most observers watch one sender (a node its owner), so the first is kept
    // in place and a set is made only for more.
    class SenderSet {
    public:
        bool empty() const { return m_first == nullptr; }
        bool contains(const void* sender) const { return sender == m_first || (m_more && m_more->count(sender)); }
        // False when the sender was there already.
        bool insert(const void* sender);
        // False when the sender was not there.
        bool erase(const void* sender);
        void clear() {
            m_first = nullptr;
            m_more.reset();
        }
        template <class Visit> void forEach(Visit visit) const {
            if (m_first)
                visit(m_first);
            if (m_more)
                for (const void* sender : *m_more)
                    visit(sender);
        }

    private:
        const void* m_first = nullptr;
        std::unique_ptr<std::unordered_set<const void*>> m_more;
    };

    struct Registration {
        const HSObserver* key;
        std::weak_ptr<HSObserver> observer;
        SenderSet senders;
        uint64_t order = 0; // registration sequence, so deliveries keep registration order
        bool removed = false;
    };

    // The registrations of one sender in registration order: one in place, a list only for more.
    class RegistrationList {
    public:
        bool empty() const { return m_one == nullptr && !m_many; }
        Registration* const* begin() const { return m_many ? m_many->data() : &m_one; }
        Registration* const* end() const {
            return m_many ? m_many->data() + m_many->size() : &m_one + (m_one ? 1 : 0);
        }
        void insert(Registration* registration);
        void erase(const Registration* registration);

    private:
        Registration* m_one = nullptr;
        std::unique_ptr<std::vector<Registration*>> m_many;
    };

    // The recipients of a sender's messages (its own observers and those of every sender, merged in registration
    // order), made when first needed after a change of either list.
    struct MergedRecipients {
        std::vector<Registration*> registrations;
        uint64_t generation = 0;
    };
    struct SenderRecipients {
        RegistrationList own;
        std::shared_ptr<const MergedRecipients> merged;
    };

    // Keeps removed registrations in place while a delivery walks them.
    class Delivery {
    public:
        explicit Delivery(HSBroadcaster& broadcaster) : m_broadcaster(broadcaster) { ++m_broadcaster.m_delivering; }
        ~Delivery() {
            if (--m_broadcaster.m_delivering == 0)
                m_broadcaster.compact();
        }
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

    private:
        HSBroadcaster& m_broadcaster;
    };

    // The address of the whole object, so that a sender reads the same through any of its base classes.
    template <class T> static const void* identity(const T* object) {
        if constexpr (std::is_polymorphic_v<T>)
            return object ? dynamic_cast<const void*>(object) : nullptr;
        else
            return object;
    }

    template <class... Params> struct FirstParameter { using type = void; };
    template <class First, class... Rest> struct FirstParameter<First, Rest...> { using type = First; };

    // The object that a message's first argument points to, if it is a pointer to an object.
    template <class... Params, class Arg, class... Args> static const void* senderOf(const Arg& first, const Args&...) {
        using First = typename FirstParameter<Params...>::type;
        if constexpr (std::is_pointer_v<First> && std::is_class_v<std::remove_pointer_t<First>>)
            return identity(static_cast<First>(first));
        else
            return nullptr;
    }
    template <class... Params> static const void* senderOf() { return nullptr; }

    Registration& registerObserver(const std::shared_ptr<HSObserver>& observer, bool forAllSenders);
    void addObserverSender(const std::shared_ptr<HSObserver>& observer, const void* sender);
    void removeObserverSender(const HSObserver* observer, const void* sender);
    void removeAnyObserversWithSender(const void* sender);
    Registration* registrationOf(const HSObserver* observer) const;
    void unregister(Registration& registration);
    void compact();
    // The registrations that may receive a message of the sender, in registration order.
    std::shared_ptr<const MergedRecipients> recipientsOf(SenderRecipients& recipients) const;
    void unindexSender(Registration& registration, const void* sender);
    // The observers of every sender changed: every merged list is made afresh when next needed.
    void forAllSendersChanged() { ++m_forAllGeneration; }
    // The observer to call for this registration, or null when it is removed, freed or filtered out.
    std::shared_ptr<HSObserver> recipient(Registration& registration, const void* sender);

    std::vector<std::unique_ptr<Registration>> m_registrations; // in registration order
    std::unordered_map<const HSObserver*, Registration*> m_byObserver;
    // Registrations that had no sender when registered; those that gained one since are skipped.
    std::vector<Registration*> m_forAllSenders;
    std::unordered_map<const void*, SenderRecipients> m_bySender;
    uint64_t m_forAllGeneration = 1;
    uint64_t m_nextOrder = 0;
    bool m_senderMapExists = false;
    bool m_disabled = false;
    size_t m_removedCount = 0;
    int m_delivering = 0;
};
