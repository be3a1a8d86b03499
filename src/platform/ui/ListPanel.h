#pragma once

#include "platform/ui/Panel.h"

#include <memory>
#include <string>

namespace platform {

class PopUpButton;

// The shared list panel of rich text: a choice of list markers and a button that sends "changeList:" along the
// responder chain, so that the text view being edited makes its selected paragraphs a list of that marker (or,
// for "None", takes their list away).
class ListPanel : public Panel {
public:
    static constexpr const char* ChangeListAction = "changeList:";

    static ListPanel& sharedListPanel();
    // Use sharedListPanel(); public for make_shared.
    ListPanel();

    // The marker format chosen ("{disc}", "{decimal}." ...); empty for no list.
    std::string markerFormat() const;
    // Chooses the entry of a format; false when the panel offers none such.
    bool setMarkerFormat(const std::string& format);
    void orderFrontListPanel() { orderFront(); }

private:
    void build();

    std::shared_ptr<PopUpButton> m_markers;
};

} // namespace platform
