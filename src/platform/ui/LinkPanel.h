#pragma once

#include "platform/ui/Panel.h"

#include <memory>
#include <string>

namespace platform {

class TextField;

// The shared link panel of rich text: the link's address, a button that sends "setLink:" along the responder
// chain (the text view being edited links its selection to the address) and one that sends "removeLink:".
class LinkPanel : public Panel {
public:
    static constexpr const char* SetLinkAction = "setLink:";
    static constexpr const char* RemoveLinkAction = "removeLink:";

    static LinkPanel& sharedLinkPanel();
    // Use sharedLinkPanel(); public for make_shared.
    LinkPanel();

    // The address as typed, without surrounding white space.
    std::string linkTarget() const;
    void setLinkTarget(const std::string& target);
    void orderFrontLinkPanel() { orderFront(); }

private:
    void build();

    std::shared_ptr<TextField> m_targetField;
};

} // namespace platform
