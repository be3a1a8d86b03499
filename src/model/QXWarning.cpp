#include "model/QXWarning.h"

#include "model/QXNode.h"
#include "platform/foundation/Bundle.h"

namespace {

const char* const WarningsTable = "Warnings";
const std::string Separator = ": ";

} // namespace

std::string QXWarningMessage(const std::string& key) {
    return platform::localizedString(key, WarningsTable);
}

QXWarning::QXWarning(std::string title, std::string message, QXNode* owner, QXWarningInfo info)
    : m_title(std::move(title)), m_message(std::move(message)),
      m_owner(owner ? owner->weak_from_this() : std::weak_ptr<QXNode>()), m_ownerAddress(owner),
      m_info(std::move(info)) {}

std::shared_ptr<QXWarning> QXWarning::warningWithTitleMessageOwnerInfo(const std::string& title,
                                                                       const std::string& message, QXNode* owner,
                                                                       QXWarningInfo info) {
    return std::make_shared<QXWarning>(QXWarningMessage(title), message, owner, std::move(info));
}

std::shared_ptr<QXWarning> QXWarning::warningWithMessageOwnerInfo(const std::string& text, QXNode* owner,
                                                                  QXWarningInfo info) {
    auto separator = text.find(Separator);
    if (separator == std::string::npos)
        return std::make_shared<QXWarning>(QXWarningMessage("Warnings"), text, owner, std::move(info));
    return std::make_shared<QXWarning>(text.substr(0, separator), text.substr(separator + Separator.size()), owner,
                                       std::move(info));
}
