#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The ready-made button styles of exported pages: the ".btn" sets of the resources' "Html/Buttons" folder,
// read once, drawn at any width with a title in any of a set's states.
class QXEHTButtonsDrawer {
public:
    struct ButtonSet {
        std::optional<platform::Font> font;
        platform::Color color;
        // left, top, right, bottom
        double gaps[4] = {0, 0, 0, 0};
        std::vector<platform::Image> images;
    };

    static QXEHTButtonsDrawer& sharedButtonsDrawer();
    // A drawer over another folder of ".btn" files (tests).
    explicit QXEHTButtonsDrawer(std::string folder = {});

    // The set names in plain (case-sensitive) order.
    std::vector<std::string> buttonNames();
    int numberOfStatesForButton(const std::string& name);
    // The button of a set at a width (below 20: the title's width) in a state; none for an unknown set or a
    // state out of range.
    std::optional<platform::Image> drawButton(const std::string& name, const std::string& title, double width,
                                              int state);

    // Line forms of the ".btn" files.
    static std::optional<platform::Font> fontFromString(const std::string& text);
    static platform::Color colorFromString(const std::string& text);

private:
    void loadButtons();

    std::string m_folder;
    bool m_loaded = false;
    std::map<std::string, ButtonSet> m_buttons;
};
