#pragma once

#include <map>
#include <memory>
#include <string>

class QXNode;

// Extra information of a warning: nodes a fix can act on, by key ("referenceNode"). Held weakly, since the
// warning usually lives in the very node it names.
using QXWarningInfo = std::map<std::string, std::weak_ptr<QXNode>>;

// The text for the key in the "Warnings" string table, or the key itself.
std::string QXWarningMessage(const std::string& key);

// A problem that did not stop an import, a load or an export, reported against the node concerned. Immutable.
// The owner is held weakly: a node keeps its own warnings, and a strong link back would keep it alive forever.
class QXWarning {
public:
    QXWarning(std::string title, std::string message, QXNode* owner, QXWarningInfo info);

    // The title is looked up in the "Warnings" table.
    static std::shared_ptr<QXWarning> warningWithTitleMessageOwnerInfo(const std::string& title,
                                                                       const std::string& message, QXNode* owner,
                                                                       QXWarningInfo info = {});
    // "Title: message" is split at the first ": "; a text without one gets the table's "Warnings" text as title.
    static std::shared_ptr<QXWarning> warningWithMessageOwnerInfo(const std::string& text, QXNode* owner,
                                                                  QXWarningInfo info = {});

    const std::string& title() const { return m_title; }
    const std::string& message() const { return m_message; }
    // Null once the owner is gone.
    std::shared_ptr<QXNode> owner() const { return m_owner.lock(); }
    // Compares addresses only, so it also answers while the owner is being freed.
    bool isOwnedBy(const QXNode* node) const { return node && node == m_ownerAddress; }
    const QXWarningInfo& info() const { return m_info; }

private:
    std::string m_title;
    std::string m_message;
    std::weak_ptr<QXNode> m_owner;
    const QXNode* m_ownerAddress;
    QXWarningInfo m_info;
};
