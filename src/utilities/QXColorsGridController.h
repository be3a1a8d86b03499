#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Popover.h"
#include "utilities/HSColorPane.h"

#include <memory>
#include <string>

class QXColorsGridController;

class QXColorsGridControllerDelegate {
public:
    virtual ~QXColorsGridControllerDelegate() = default;
    virtual void colorControllerDidChooseColor(QXColorsGridController&, const platform::Color&) {}
};

// Shows the shared colour pane in a transient popover below a control and reports the chosen colour.
class QXColorsGridController : public platform::PopoverDelegate, public HSColorPaneDelegate {
public:
    static QXColorsGridController& sharedColorController();
    QXColorsGridController();
    ~QXColorsGridController() override;

    HSColorPane& pane() const { return *m_pane; }
    // Selects the colour and shows the palette below the view.
    void editColor(const platform::Color& color, platform::View& positioningView);
    platform::Color selectedColor() const { return m_pane->color(); }
    const std::string& selectedColorName() const { return m_selectedColorName; }
    bool isActive() const { return m_popover != nullptr; }
    void close();
    QXColorsGridControllerDelegate* delegate() const { return m_delegate; }
    // Forgotten when the popover closes.
    void setDelegate(QXColorsGridControllerDelegate* delegate) { m_delegate = delegate; }
    platform::Popover* popover() const { return m_popover.get(); }

    void popoverDidClose(platform::Popover&) override;
    void colorPaneDidChangeColor(HSColorPane& pane, const platform::Color& color) override;

private:
    std::shared_ptr<HSColorPane> m_pane;
    std::shared_ptr<platform::Popover> m_popover;
    std::string m_selectedColorName;
    QXColorsGridControllerDelegate* m_delegate = nullptr;
};
