#include "utilities/QXQuickViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "utilities/QXReferenceOpener.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using platform::Rect;
using platform::Size;

QXQuickViewController& QXQuickViewController::sharedController() {
    static QXQuickViewController* controller = new QXQuickViewController();
    return *controller;
}

QXQuickViewController::QXQuickViewController() {
    m_content = std::make_shared<platform::View>(Rect{0, 0, ContentWidth, ContentHeight});
    m_scrollView =
        std::make_shared<platform::ScrollView>(Rect{0, SliderHeight, ContentWidth, ContentHeight - SliderHeight});
    m_scrollView->setHasVerticalScroller(true);
    m_scrollView->setHasHorizontalScroller(true);
    m_documentView = std::make_shared<platform::View>(Rect{0, 0, ContentWidth, ContentHeight - SliderHeight});
    m_imageView = std::make_shared<platform::ImageView>(Rect{0, 0, 20, 20});
    m_imageView->setImageScaling(platform::ImageScaling::AxesIndependently);
    m_documentView->addSubview(m_imageView);
    m_scrollView->setDocumentView(m_documentView);
    m_content->addSubview(m_scrollView);
    m_actions = std::make_shared<platform::Responder>();
    m_actions->setActionHandler("changeScale:",
                                [this](platform::UserInterfaceItem*) { changeScale(float(m_slider->doubleValue())); });
    m_actions->setActionHandler("openInFinder:", [this](platform::UserInterfaceItem*) { openInFinder(); });
    m_slider = std::make_shared<platform::Slider>(Rect{10, 8, 300, 20});
    m_slider->setMinValue(0.05);
    m_slider->setMaxValue(4);
    m_slider->setAction("changeScale:");
    m_slider->setTarget(m_actions);
    m_content->addSubview(m_slider);
    m_saveButton = platform::Button::buttonWithTitle("Show in Folder", "openInFinder:");
    m_saveButton->setFrame({ContentWidth - 150, 4, 140, 28});
    m_saveButton->setTarget(m_actions);
    m_content->addSubview(m_saveButton);
}

float QXQuickViewController::fittingScale(Size image, Size available) {
    if (image.width <= 0 || image.height <= 0)
        return 1;
    const float fit = std::min(float(available.width / image.width), float(available.height / image.height)) * 0.95f;
    return std::min(fit, 1.0f);
}

QXQuickViewController::Layout QXQuickViewController::layoutForImage(Size image, Size available, float scale) {
    const Size scaled{std::ceil(float(image.width) * scale), std::ceil(float(image.height) * scale)};
    const Size frame{std::max(scaled.width, 20.0), std::max(scaled.height, 20.0)};
    const Size document{std::max(available.width, scaled.width), std::max(available.height, scaled.height)};
    return {document, Rect{std::floor((document.width - frame.width) / 2),
                           std::floor((document.height - frame.height) / 2), frame.width, frame.height}};
}

Size QXQuickViewController::availableSize() const {
    const Size frame = m_scrollView->frame().size;
    const double vertical = m_scrollView->hasVerticalScroller() ? platform::ScrollView::scrollerWidth() : 0;
    const double horizontal = m_scrollView->hasHorizontalScroller() ? platform::ScrollView::scrollerWidth() : 0;
    return {frame.width - (vertical + 2), frame.height - (horizontal + 2)};
}

void QXQuickViewController::show(const platform::Image& image, platform::View& view, const Rect& rect) {
    m_image = image;
    m_imageView->setImage(image);
    m_scale = fittingScale(image.size(), availableSize());
    m_slider->setDoubleValue(m_scale);
    update();
    if (!m_popover) {
        m_popover = std::make_shared<platform::Popover>();
        m_popover->setContentView(m_content);
        m_popover->setContentSize({ContentWidth, ContentHeight});
        m_popover->setBehavior(platform::Popover::Behavior::Transient);
        m_popover->setDelegate(this);
    }
    m_popover->showRelativeToRect(rect, view, platform::RectEdge::MaxY);
}

void QXQuickViewController::showWithImage(const platform::Image& image, platform::View& view, const Rect& rect) {
    m_path.reset();
    show(image, view, rect);
}

bool QXQuickViewController::showWithPath(const std::string& path, platform::View& view, const Rect& rect) {
    auto image = platform::Image::withContentsOfFile(path);
    if (!image || image->size().width <= 0)
        return false;
    m_path = path;
    show(*image, view, rect);
    return true;
}

void QXQuickViewController::update() {
    m_saveButton->setEnabled(m_path.has_value());
    if (!m_image)
        return;
    const auto layout = layoutForImage(m_image->size(), availableSize(), m_scale);
    m_documentView->setFrame({{0, 0}, layout.documentSize});
    m_imageView->setFrame(layout.imageFrame);
    m_documentView->setNeedsDisplay(true);
}

void QXQuickViewController::changeScale(float scale) {
    m_scale = scale;
    update();
}

bool QXQuickViewController::openInFinder() {
    if (!m_path)
        return false;
    // The folder opens in the file manager; the address is one argument, never a command.
    return QXReferenceOpener::openFolder(std::filesystem::path(*m_path).parent_path().string()) ==
           QXReferenceOpener::Result::Opened;
}

void QXQuickViewController::popoverDidClose(platform::Popover&) {
    m_popover.reset();
}
