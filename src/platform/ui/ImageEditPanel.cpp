#include "platform/ui/ImageEditPanel.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double ImageEditRowHeight = 34;
constexpr double Width = 300;

struct SliderRange {
    const char* title;
    double minimum, maximum;
};
constexpr SliderRange Ranges[ImageEditPanel::AdjustmentCount] = {
    {"Exposure", -2, 2}, {"Brightness", -1, 1}, {"Contrast", 0.25, 4}, {"Saturation", 0, 2}};

std::shared_ptr<ImageEditPanel>& imageEditPanelSharedInstance() {
    // Never destroyed: a data source may go while the program ends.
    static auto* panel = new std::shared_ptr<ImageEditPanel>;
    return *panel;
}

uint8_t toByte(double value) {
    return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

std::shared_ptr<BitmapImageRep> adjustedBitmap(const BitmapImageRep& source, const ImageEditPanel::Adjustments& a) {
    auto bitmap = source.copy();
    const double gain = std::exp2(a.exposure);
    // Unpremultiplied value -> adjusted value, for each of the 256 values of a channel before saturation.
    std::array<double, 256> levels;
    for (int value = 0; value < 256; ++value)
        levels[size_t(value)] = (value / 255.0 * gain + a.brightness - 0.5) * a.contrast + 0.5;
    uint8_t* row = bitmap->bitmapData();
    for (int y = 0; y < bitmap->pixelsHigh(); ++y, row += bitmap->bytesPerRow()) {
        auto* pixels = reinterpret_cast<uint32_t*>(row);
        for (int x = 0; x < bitmap->pixelsWide(); ++x) {
            const uint32_t word = pixels[x];
            const uint32_t alpha = word >> 24;
            if (alpha == 0)
                continue;
            double channel[3];
            for (int c = 0; c < 3; ++c) {
                const uint32_t premultiplied = (word >> (16 - 8 * c)) & 0xFF;
                channel[c] = levels[std::min<uint32_t>(255, (premultiplied * 255 + alpha / 2) / alpha)];
            }
            const double luma = 0.2126 * channel[0] + 0.7152 * channel[1] + 0.0722 * channel[2];
            uint32_t result = alpha << 24;
            for (int c = 0; c < 3; ++c) {
                const double value = std::clamp(luma + (channel[c] - luma) * a.saturation, 0.0, 1.0);
                result |= uint32_t(toByte(value * alpha / 255.0)) << (16 - 8 * c);
            }
            pixels[x] = result;
        }
    }
    bitmap->didChangeBitmapData();
    return bitmap;
}

} // namespace

ImageEditPanel& ImageEditPanel::sharedImageEditPanel() {
    auto& panel = imageEditPanelSharedInstance();
    if (!panel) {
        panel = std::make_shared<ImageEditPanel>();
        panel->build();
    }
    return *panel;
}

ImageEditPanel::ImageEditPanel()
    : Panel({0, 0, Width, 24 + ImageEditRowHeight * (AdjustmentCount + 1)}, Titled | Closable | UtilityWindow) {
    setTitle(localizedString("Adjust"));
    setFloatingPanel(true);
}

void ImageEditPanel::build() {
    auto self = std::static_pointer_cast<Responder>(shared_from_this());
    auto& content = *contentView();
    const double top = content.bounds().height() - 12;
    for (int index = 0; index < AdjustmentCount; ++index) {
        const double y = top - ImageEditRowHeight * (index + 1);
        auto title = TextField::labelWithString(localizedString(Ranges[index].title));
        title->setFrame({12, y + 6, 90, 20});
        auto slider = std::make_shared<Slider>(Rect{104, y + 4, Width - 116, 24});
        slider->setMinValue(Ranges[index].minimum);
        slider->setMaxValue(Ranges[index].maximum);
        slider->setAccessibilityLabel(title->stringValue());
        slider->setContinuous(false);
        slider->setTarget(self);
        slider->setAction("imageEditPanelAdjust:");
        content.addSubview(title);
        content.addSubview(slider);
        m_sliders[size_t(index)] = slider;
    }
    setActionHandler("imageEditPanelAdjust:", [this](UserInterfaceItem*) { takeSliders(); });
    auto resetButton = Button::buttonWithTitle(localizedString("Reset"), "imageEditPanelReset:");
    resetButton->setFrame({Width - 100, 12, 88, 26});
    resetButton->setTarget(self);
    setActionHandler("imageEditPanelReset:", [this](UserInterfaceItem*) { reset(); });
    content.addSubview(resetButton);
    showAdjustments();
}

void ImageEditPanel::showAdjustments() {
    const double values[AdjustmentCount] = {m_adjustments.exposure, m_adjustments.brightness, m_adjustments.contrast,
                                            m_adjustments.saturation};
    for (int index = 0; index < AdjustmentCount; ++index)
        if (m_sliders[size_t(index)])
            m_sliders[size_t(index)]->setDoubleValue(values[index]);
}

void ImageEditPanel::reloadData() {
    auto source = dataSource();
    m_original = source ? source->image() : std::nullopt;
    m_shown = m_original ? m_original->representations() : decltype(m_shown){};
    m_adjustments = {};
    showAdjustments();
}

void ImageEditPanel::give(ImageEditPanelDataSource& source, const Image& image) {
    m_shown = image.representations();
    source.setImage(image);
}

void ImageEditPanel::takeSliders() {
    Adjustments chosen{slider(Exposure).doubleValue(), slider(Brightness).doubleValue(),
                       slider(Contrast).doubleValue(), slider(Saturation).doubleValue()};
    if (chosen == m_adjustments)
        return;
    m_adjustments = chosen;
    auto source = dataSource();
    if (!source)
        return;
    if (const auto& current = source->image(); !current || current->representations() != m_shown) {
        m_original = current;
        m_shown = current ? current->representations() : decltype(m_shown){};
    }
    if (m_original)
        give(*source, adjustedImage(*m_original, m_adjustments));
}

void ImageEditPanel::reset() {
    const bool changed = !(m_adjustments == Adjustments{});
    m_adjustments = {};
    showAdjustments();
    auto source = dataSource();
    if (!changed || !source || !m_original)
        return;
    const auto& current = source->image();
    if (current && current->representations() == m_shown)
        give(*source, *m_original);
}

Image ImageEditPanel::adjustedImage(const Image& image, const Adjustments& adjustments) {
    if (adjustments == Adjustments{})
        return image;
    Image adjusted(image.size());
    for (const auto& representation : image.representations())
        adjusted.addRepresentation(adjustedBitmap(*representation, adjustments));
    return adjusted;
}

} // namespace platform
