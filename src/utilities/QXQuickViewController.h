#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Responder.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class ImageView;
class ScrollView;
class Slider;
class View;
} // namespace platform

// The application's one quick view: a picture, or the picture of a file, in a transient popover beside the
// place it was asked for; first scaled to fit, then zoomed with the slider; a file can be shown in the file
// manager.
class QXQuickViewController : public platform::PopoverDelegate {
public:
    static constexpr double ContentWidth = 480, ContentHeight = 400, SliderHeight = 36;

    static QXQuickViewController& sharedController();

    // The scale that fits the image into the available area: 0.95 of the fitting scale, at most 1.
    static float fittingScale(platform::Size image, platform::Size available);
    // The image view's frame (centred, at least 20 by 20) and the document size at a scale.
    struct Layout {
        platform::Size documentSize;
        platform::Rect imageFrame;
    };
    static Layout layoutForImage(platform::Size image, platform::Size available, float scale);

    void showWithImage(const platform::Image& image, platform::View& view, const platform::Rect& rect);
    // Nothing happens when the file is no picture.
    bool showWithPath(const std::string& path, platform::View& view, const platform::Rect& rect);
    void update();
    void changeScale(float scale);
    // Shows the kept file in the file manager; nothing without one.
    bool openInFinder();

    const std::optional<std::string>& path() const { return m_path; }
    float scale() const { return m_scale; }
    platform::ImageView& imageView() const { return *m_imageView; }
    platform::Button& saveButton() const { return *m_saveButton; }
    platform::Popover* popover() const { return m_popover.get(); }
    // The area the picture may fill: the scroll view less its scrollers and 2 points each way.
    platform::Size availableSize() const;

    void popoverDidClose(platform::Popover&) override;

private:
    QXQuickViewController();
    void show(const platform::Image& image, platform::View& view, const platform::Rect& rect);

    std::optional<std::string> m_path;
    std::optional<platform::Image> m_image;
    float m_scale = 1;
    std::shared_ptr<platform::View> m_content, m_documentView;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<platform::Slider> m_slider;
    std::shared_ptr<platform::Button> m_saveButton;
    std::shared_ptr<platform::Responder> m_actions;
    std::shared_ptr<platform::Popover> m_popover;
};
