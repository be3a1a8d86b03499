#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HSColorPane;
class HSMatrix;

inline constexpr const char* HSColorPaneColorDidChangeNotification = "HSColorPaneColorDidChangeNotification";

class HSColorPaneDelegate {
public:
    virtual ~HSColorPaneDelegate() = default;
    virtual void colorPaneDidChangeColor(HSColorPane&, const platform::Color&) {}
};

// A grid of colour swatches from the bundle's palette: the short palette (6 x 5 swatches of 40 x 20) or,
// with "QXUseExtendedColorPalette", the extended one (12 x 10 of 12 x 12).
class HSColorPane : public platform::View {
public:
    struct Layout {
        int64_t rows, columns;
        platform::Size swatch;
        const char* file;
    };
    static Layout layoutForDefaults();

    // The frame given is replaced by the one the grid needs.
    explicit HSColorPane(platform::Rect frame = {});

    // The selected swatch's colour; white when none is selected.
    platform::Color color() const;
    // Selects the swatch of that colour, or none.
    void selectColor(const platform::Color& color);
    bool isContinuous() const { return true; }
    // The swatches' action.
    void onAction(platform::UserInterfaceItem* sender);

    HSColorPaneDelegate* delegate() const { return m_delegate; }
    void setDelegate(HSColorPaneDelegate* delegate) { m_delegate = delegate; }
    const std::optional<platform::Image>& backgroundImage() const { return m_back; }
    void setBackgroundImage(std::optional<platform::Image> image) { m_back = std::move(image); }
    const std::shared_ptr<HSMatrix>& matrix() const { return m_matrix; }
    const std::vector<std::string>& colors() const { return m_colors; }

    void drawRect(const platform::Rect& dirtyRect) override;
    // The swatches send their action here once the pane is in a window.
    void viewDidMoveToWindow() override;

private:
    void construct();

    std::vector<std::string> m_colors;
    std::shared_ptr<HSMatrix> m_matrix;
    std::optional<platform::Image> m_back;
    HSColorPaneDelegate* m_delegate = nullptr;
};
