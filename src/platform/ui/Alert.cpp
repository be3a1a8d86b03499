/*
 * Builds a message panel from labels, an optional check box and a row of buttons, and turns a
 * button press into an integer answer. The buttons send their action to a private responder, whose
 * handler passes the button's tag to buttonPressed; that ends the sheet if a sheet parent is set,
 * and otherwise stops the application's modal session. The panel is created once, but window()
 * lays out its content anew, so changed texts and buttons appear after the next call.
 */
#include "platform/ui/Alert.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

namespace platform {

class Alert::AlertPanel : public Panel {
public:
    AlertPanel(Alert& alert) : Panel({0, 0, 420, 140}, Titled | DocModalWindow), alert(alert) {}
    Alert& alert;
};

namespace {
constexpr double margin = 20;
constexpr double width = 420;
constexpr const char* buttonAction = "alertButtonPressed:";

// The informative text, wrapped at word boundaries over as many lines as it needs.
class WrappingLabel : public TextField {
public:
    // Measuring and drawing both use this layout, so the lines counted for the height are the
    // lines drawn.
    TextLayout layout(const std::string& text) const {
        TextRunAttributes attributes;
        attributes.font = controlLook::labelFont(font());
        attributes.foregroundColor = textColor();
        LayoutParagraphStyle paragraph;
        paragraph.lineBreakMode = LineBreakMode::WordWrapping;
        return TextLayout(text, attributes, paragraph);
    }
    // Sets the text and fits the height to it at the width given.
    void setWrappedText(const std::string& text, double textWidth) {
        setStringValue(text);
        // At the alert's text width of 420 - 2 * 20 = 380 the text is measured at 376; a result 30
        // high asks for 32, and the frame grows to that but never shrinks.
        const double height = layout(text).sizeWithWidth(textWidth - 4).height + 2;
        setFrameSize({textWidth, std::max(height, frame().height())});
    }
    void drawRect(const Rect&) override { layout(stringValue()).drawInRect(textRect()); }
};
} // namespace

Alert::Alert() : m_receiver(std::make_shared<Responder>()) {
    // The handler holds a bare this, so the alert must outlive any press; both ways of showing it
    // keep a shared pointer for that.
    m_receiver->setActionHandler(buttonAction, [this](UserInterfaceItem* sender) {
        if (sender)
            buttonPressed(sender->tag());
    });
}

Alert::~Alert() = default;

std::shared_ptr<Alert> Alert::alertWithError(const Error& error) {
    auto alert = std::make_shared<Alert>();
    alert->setMessageText(error.description.empty() ? "An error occurred." : error.description);
    alert->setInformativeText(error.failureReason);
    alert->addButtonWithTitle("OK");
    return alert;
}

Alert* Alert::alertOfWindow(const Window& window) {
    auto* panel = dynamic_cast<const AlertPanel*>(&window);
    return panel ? &panel->alert : nullptr;
}

std::shared_ptr<Button> Alert::addButtonWithTitle(std::string title) {
    auto button = Button::buttonWithTitle(title, buttonAction);
    button->setTarget(m_receiver);
    // The tag is taken before the button is stored, so the first gets AlertFirstButtonReturn + 0
    // and the third + 2. The order of adding therefore decides the answers.
    button->setTag(AlertFirstButtonReturn + int64_t(m_buttons.size()));
    // Being first wins over the title: a first button titled "Cancel" gets Return, not Escape.
    if (m_buttons.empty())
        button->setKeyEquivalent("\r");
    else if (title == "Cancel")
        button->setKeyEquivalent("\x1b");
    button->setFrameSize({std::max(button->frame().width(), 80.0), 24});
    m_buttons.push_back(button);
    return button;
}

const std::shared_ptr<Button>& Alert::suppressionButton() {
    if (!m_suppression)
        m_suppression = Button::checkboxWithTitle("Do not show this message again");
    return m_suppression;
}

std::shared_ptr<Panel> Alert::window() {
    if (!m_panel)
        m_panel = std::make_shared<AlertPanel>(*this);
    layout();
    return m_panel;
}

void Alert::layout() {
    if (!m_panel)
        m_panel = std::make_shared<AlertPanel>(*this);
    // The added OK stays in m_buttons, so a button added after this layout is the second one.
    if (m_buttons.empty())
        addButtonWithTitle("OK");
    // Only the container and labels are new each time; the buttons and check box are reused, so a
    // tick survives another layout.
    auto content = std::make_shared<View>();
    content->setFlipped(true);
    double textWidth = width - 2 * margin;
    double y = margin;
    auto message = TextField::labelWithString(m_message);
    message->setFont(Font::boldSystemFont());
    message->setFrame({margin, y, textWidth, message->frame().height()});
    content->addSubview(message);
    y = message->frame().maxY() + 8;
    if (!m_informative.empty()) {
        auto info = std::make_shared<WrappingLabel>();
        info->setEditable(false);
        info->setBezeled(false);
        info->setDrawsBackground(false);
        info->setFont(Font::systemFont(11));
        info->setFrameOrigin({margin, y});
        info->setWrappedText(m_informative, textWidth);
        content->addSubview(info);
        y = info->frame().maxY() + 8;
    }
    if (m_showsSuppression) {
        auto& box = suppressionButton();
        box->setFrameOrigin({margin, y});
        content->addSubview(box);
        y = box->frame().maxY() + 8;
    }
    y += 8;
    double x = width - margin;
    // Runs from right to left: with two buttons 80 wide, the first starts at 400 - 80 = 320 and
    // the second at 310 - 80 = 230.
    for (auto& button : m_buttons) {
        x -= button->frame().width();
        button->setFrameOrigin({x, y});
        content->addSubview(button);
        x -= 10;
    }
    // The 24 is the button height set in addButtonWithTitle; the two must change together.
    double height = y + 24 + margin;
    m_panel->setContentSize({width, height});
    m_panel->setContentView(content);
    m_panel->setTitle(m_message);
}

void Alert::buttonPressed(int64_t code) {
    if (m_sheetParent) {
        Window* parent = m_sheetParent;
        m_sheetParent = nullptr;
        parent->endSheet(*m_panel, code);
        return;
    }
    // The innermost modal session keeps the first code it gets, so a second press cannot change
    // the answer.
    Application::shared().stopModalWithCode(code);
}

int64_t Alert::runModal() {
    // Requires an alert owned by a shared pointer; the panel refers back to it by plain reference
    // while the session runs.
    auto keep = shared_from_this();
    auto panel = window();
    panel->center();
    return Application::shared().runModalForWindow(*panel);
}

void Alert::beginSheetModalForWindow(Window& parent, std::function<void(int64_t)> completion) {
    auto keep = shared_from_this();
    auto panel = window();
    m_sheetParent = &parent;
    parent.beginSheet(panel, [keep, completion = std::move(completion)](int64_t code) {
        // Cleared before the completion runs, so a completion that shows this alert as a sheet
        // again keeps its new parent.
        keep->m_sheetParent = nullptr;
        if (completion)
            completion(code);
    });
}

} // namespace platform
