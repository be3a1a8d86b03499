#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Panel.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Slider;
class TextField;

// What the image edit panel edits: it reads the picture on reloadData() and gives each adjusted picture back.
class ImageEditPanelDataSource {
public:
    virtual ~ImageEditPanelDataSource() = default;
    virtual const std::optional<Image>& image() const = 0;
    virtual void setImage(const Image& image) = 0;
};

// The shared panel of picture adjustments: exposure (stops), brightness, contrast and saturation on sliders, and a
// Reset button. Each change gives the data source the picture read at the last reload with all the adjustments
// applied, so the sliders can be moved back and forth without loss. A picture the data source got from elsewhere
// meanwhile (another picture, a crop) is the one adjusted from then on.
class ImageEditPanel : public Panel {
public:
    enum Adjustment { Exposure, Brightness, Contrast, Saturation, AdjustmentCount };
    struct Adjustments {
        double exposure = 0;   // -2 .. 2 stops
        double brightness = 0; // -1 .. 1, added
        double contrast = 1;   // 0.25 .. 4, around the middle grey
        double saturation = 1; // 0 (grey) .. 2
        friend bool operator==(const Adjustments&, const Adjustments&) = default;
    };

    static ImageEditPanel& sharedImageEditPanel();
    // Use sharedImageEditPanel(); public for make_shared.
    ImageEditPanel();

    // Held weakly.
    void setDataSource(std::weak_ptr<ImageEditPanelDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    std::shared_ptr<ImageEditPanelDataSource> dataSource() const { return m_dataSource.lock(); }
    // Reads the data source's picture afresh; the sliders return to no adjustment.
    void reloadData();

    const Adjustments& adjustments() const { return m_adjustments; }
    Slider& slider(Adjustment adjustment) { return *m_sliders[size_t(adjustment)]; }
    // The sliders return to no adjustment and the data source gets the picture back as it was read.
    void reset();

    // The picture with the adjustments made to each of its bitmaps; transparency is kept.
    static Image adjustedImage(const Image& image, const Adjustments& adjustments);

private:
    void build();
    void takeSliders();
    void showAdjustments();
    // Gives the data source the picture and remembers it as the one shown.
    void give(ImageEditPanelDataSource& source, const Image& image);

    std::weak_ptr<ImageEditPanelDataSource> m_dataSource;
    std::optional<Image> m_original;
    // The bitmaps last read from or given to the data source.
    std::vector<std::shared_ptr<BitmapImageRep>> m_shown;
    Adjustments m_adjustments;
    std::array<std::shared_ptr<Slider>, AdjustmentCount> m_sliders;
};

} // namespace platform
