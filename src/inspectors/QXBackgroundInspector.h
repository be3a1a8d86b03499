#pragma once

#include "platform/graphics/Image.h"
#include "utilities/QXPopoverController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Matrix;
class UserInterfaceItem;
class View;
} // namespace platform

class QXInspectedWindow;

// The popover of page backgrounds: a grid of preview tiles of the background pictures that come with the
// application, and a tile for no background. A choice sets the page tile of the document in the window's current
// layout.
class QXBackgroundInspector : public QXPopoverController, public std::enable_shared_from_this<QXBackgroundInspector> {
public:
    struct Entry {
        std::string name; // the picture's file name; empty for no background
        std::string title;
        std::optional<platform::Image> preview;
    };
    static constexpr int64_t Columns = 5;
    static constexpr double ViewWidth = 306, TileWidth = 54, TileHeight = 40, Spacing = 6;

    // The pictures of a folder as the chooser lists them: the PNG files whose names hold "@2x" exactly when the
    // screen's scale is above 1, in name order, each with the folder's "bgicons/<name>.tiff" preview or one drawn
    // from the picture; then the no-background entry.
    static std::vector<Entry> scanBackgrounds(const std::string& folder, double scale);
    // A preview of 64 x 48 points (twice that on a high-resolution screen): the picture repeated on white, at most
    // half the preview's size, framed in black.
    static platform::Image drawnPreview(const platform::Image& picture, double scale);

    QXBackgroundInspector();
    ~QXBackgroundInspector() override;

    QXInspectedWindow* controller() const { return m_controller; }
    void setController(QXInspectedWindow* controller) { m_controller = controller; }
    // The entries, built once: the bundle's "Backgrounds/backgrounds.plist" when present, else the scanned folder.
    const std::vector<Entry>& backgrounds();
    void setBackgrounds(std::vector<Entry> entries) { m_backgrounds = std::move(entries); }

    void reconstruct();
    void viewSizeDidChange() { reconstruct(); }
    // The action of every tile: the entry of the sender's selected cell becomes the page tile.
    void toggleIcon(platform::Matrix& sender);
    void showWithPositioningView(platform::View& view, const platform::Rect& rect);
    void showWithPositioningView(platform::View& view) { showWithPositioningView(view, {}); }
    platform::Matrix* matrix() const { return m_backsMatrix.get(); }

private:
    std::shared_ptr<platform::Matrix> m_backsMatrix;
    std::optional<std::vector<Entry>> m_backgrounds;
    QXInspectedWindow* m_controller = nullptr;
};
