#include "utilities/HSInfoTag.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "utilities/HSInfoTagBgView.h"
#include "utilities/HSInfoTagWindow.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {
HSInfoTag* s_sharedInfoTag = nullptr;
std::unique_ptr<HSInfoTag> s_ownedInfoTag;

Font& defaultFontStorage() {
    static Font font = Font::systemFont(10.0);
    return font;
}

std::optional<Color>& defaultColorStorage() {
    static std::optional<Color> color;
    return color;
}

constexpr double Inset = 4.0;
constexpr double ContainerHeight = 400.0;

void requireParameter(bool condition, const char* text) {
    if (!condition)
        assertionFailure(std::string("Invalid parameter not satisfying: ") + text);
}
} // namespace

// Shows the tag's text, read only, inset by (4, 4) on no background.
class HSInfoTag::TextView : public View {
public:
    explicit TextView(const MutableAttributedString& storage) : View({0, 0, 10, 10}), m_storage(storage) {}
    bool isFlipped() const override { return true; }
    void drawRect(const Rect&) override {
        Rect area = bounds().insetBy(Inset, Inset);
        drawAttributedStringInRect(m_storage, {area.origin, {std::max(20.0, area.width()), area.height()}});
    }

private:
    const MutableAttributedString& m_storage;
};

HSInfoTag::HSInfoTag() {
    s_sharedInfoTag = this;
}

HSInfoTag::~HSInfoTag() {
    if (m_resignToken)
        NotificationCenter::defaultCenter().removeObserverWithToken(m_resignToken);
    if (s_sharedInfoTag == this)
        s_sharedInfoTag = nullptr;
}

HSInfoTag& HSInfoTag::sharedInstance() {
    if (!s_sharedInfoTag)
        s_ownedInfoTag = std::make_unique<HSInfoTag>();
    return *s_sharedInfoTag;
}

const Font& HSInfoTag::defaultFont() {
    return defaultFontStorage();
}

void HSInfoTag::setDefaultFont(const Font& font) {
    defaultFontStorage() = font;
}

const std::optional<Color>& HSInfoTag::defaultColor() {
    return defaultColorStorage();
}

void HSInfoTag::setDefaultColor(std::optional<Color> color) {
    defaultColorStorage() = std::move(color);
}

HSInfoTag::TextView& HSInfoTag::tagView() {
    if (!m_tagStorage) {
        TextAttributes attributes;
        attributes.font = fontDescriptorForFont(Font::systemFont(10.0));
        m_tagStorage = std::make_unique<MutableAttributedString>();
        m_tagStorage->setAttributes(attributes, {0, 0});
    }
    if (!m_tagView) {
        m_tagView = std::make_shared<TextView>(*m_tagStorage);
        m_tagView->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    }
    return *m_tagView;
}

HSInfoTagWindow& HSInfoTag::tagWindow() {
    if (!m_window) {
        tagView();
        m_backgroundView = std::make_shared<HSInfoTagBgView>(Rect{0, 0, 10, 10});
        m_backgroundView->setTintColor(Color::rgb(1.0, 1.0, 0.7, 1.0));
        m_backgroundView->setAutoresizesSubviews(true);
        m_window = std::make_shared<HSInfoTagWindow>(Rect{0, 0, 10, 10});
        m_window->setContentView(m_backgroundView);
        m_backgroundView->addSubview(m_tagView);
        m_resignToken =
            NotificationCenter::defaultCenter().addObserver(this, WindowDidResignKeyNotification, m_window.get(),
                                                            [this](const Notification&) { windowDidResignKey(); });
        setSize(contentSizeForMaxWidth(MaximumWidth));
    }
    return *m_window;
}

std::string HSInfoTag::title() const {
    return m_tagStorage ? m_tagStorage->string() : std::string();
}

void HSInfoTag::setTitle(const std::optional<std::string>& title) {
    tagView();
    if (title)
        m_tagStorage->replaceCharactersInRange(m_tagStorage->fullRange(), std::string_view(*title));
    if (!m_tagStorage->empty()) {
        Range all = m_tagStorage->fullRange();
        m_tagStorage->addAttribute(Attribute::Font, fontDescriptorForFont(defaultFont()), all);
        if (defaultColor())
            m_tagStorage->addAttribute(Attribute::ForegroundColor, *defaultColor(), all);
        else
            m_tagStorage->removeAttribute(Attribute::ForegroundColor, all);
    }
    sizeToFit();
}

AttributedString HSInfoTag::attributedTitle() const {
    return m_tagStorage ? AttributedString(*m_tagStorage) : AttributedString();
}

void HSInfoTag::setAttributedTitle(const AttributedString& title) {
    tagView();
    m_tagStorage->setAttributedString(title);
    sizeToFit();
}

Size HSInfoTag::contentSizeForMaxWidth(float width) {
    tagView();
    double containerWidth = std::max(20.0, double(width) - 2 * Inset);
    Size used = sizeOfAttributedString(*m_tagStorage, containerWidth);
    Rect bounding = Rect{0, 0, used.width, std::min(used.height, ContainerHeight)}.integral();
    return {bounding.width() + 2 * Inset, bounding.height() + 2 * Inset};
}

Size HSInfoTag::size() {
    return tagWindow().frame().size;
}

void HSInfoTag::setSize(Size size) {
    HSInfoTagWindow& window = tagWindow();
    Rect frame = window.frame();
    window.setFrame({frame.origin.x, frame.origin.y + frame.height() - size.height, size.width, size.height});
    m_tagView->setFrame({0, 0, size.width, size.height});
    m_backgroundView->setNeedsDisplay(true);
}

void HSInfoTag::sizeToFit() {
    if (m_window)
        setSize(contentSizeForMaxWidth(MaximumWidth));
}

void HSInfoTag::sizeToMaxWidth(float width) {
    tagWindow();
    setSize(contentSizeForMaxWidth(width));
}

void HSInfoTag::sizeToWidth(float width) {
    tagWindow();
    setSize({width, contentSizeForMaxWidth(width).height});
}

bool HSInfoTag::isVisible() const {
    return m_window && m_window->isVisible();
}

void HSInfoTag::showWithTopLeft(Point screenPoint) {
    HSInfoTagWindow& window = tagWindow();
    window.setFrameTopLeftPoint(screenPoint);
    window.orderFront();
}

void HSInfoTag::showWithTopLeft(Point screenPoint, const std::string& title) {
    setTitle(title);
    showWithTopLeft(screenPoint);
}

void HSInfoTag::showWithTopLeft(Point screenPoint, const AttributedString& title) {
    setAttributedTitle(title);
    showWithTopLeft(screenPoint);
}

void HSInfoTag::ownersWindowFromView(View& view) {
    requireParameter(view.window() != nullptr, "[view window] != nil");
    m_ownersWindow = view.window();
}

void HSInfoTag::showWithTopLeft(Point point, View& view) {
    ownersWindowFromView(view);
    Rect inWindow = view.convertRectToView({point, {1, 1}}, nullptr);
    showWithTopLeft(view.window()->convertPointToScreen(inWindow.origin));
}

Point HSInfoTag::alignedTopLeft(const Rect& r, Size s, Size viewSize) {
    Rect b{0, 0, viewSize.width, viewSize.height};
    auto fits = [&](Point p) { return b.contains(Rect{p, s}); };
    Point p{r.origin.x, r.origin.y + r.height()};
    if (!b.contains(Rect{0, 0, s.width, s.height}) || fits(p))
        return p;
    if (p.y + s.height > b.height()) {
        Point above{std::floor(r.origin.x + 0.5 * r.width() - s.width / 3), std::floor(r.origin.y - s.height)};
        if (fits(above))
            return above;
        if (above.y >= 0)
            p = above;
    }
    if (p.x + s.width > b.width()) {
        p.x = b.width() - s.width;
        if (fits(p))
            return p;
    }
    if (p.x < 0)
        p.x = 0;
    return p;
}

void HSInfoTag::showWithAlignRelativeToRect(const Rect& rect, View& view) {
    ownersWindowFromView(view);
    Size size = this->size();
    showWithTopLeft(alignedTopLeft(rect, size, view.frame().size), view);
}

void HSInfoTag::showTaggedToRightSideOfRect(const Rect& r, View& view) {
    ownersWindowFromView(view);
    Size s = size();
    double y = r.height() > s.height ? r.origin.y + 0.5 * r.height() - std::floor(0.5 * s.height) : r.origin.y;
    showWithTopLeft(Point{r.origin.x + r.width(), y}, view);
}

void HSInfoTag::showTaggedToTopRightOfRect(const Rect& r, View& view) {
    ownersWindowFromView(view);
    tagWindow();
    showWithTopLeft(Point{r.origin.x + r.width(), r.origin.y}, view);
}

void HSInfoTag::showTaggedToBelowOfRect(const Rect& r, View& view) {
    ownersWindowFromView(view);
    Size s = size();
    double x = r.origin.x + 0.5 * r.width() - std::floor(0.5 * s.width);
    double y = view.isFlipped() ? r.origin.y + r.height() + 2 : r.origin.y - (s.height - 2);
    showWithTopLeft(Point{x, y}, view);
}

void HSInfoTag::hide() {
    NotificationCenter::defaultCenter().post(HSInfoTagWillHideNotification, this);
    m_ownersWindow = nullptr;
    if (m_window)
        m_window->close();
}

void HSInfoTag::hideWithFadeOutEffect() {
    NotificationCenter::defaultCenter().post(HSInfoTagWillHideNotification, this);
    m_ownersWindow = nullptr;
    tagWindow().fadeOut();
}

Color HSInfoTag::backgroundColor() const {
    return m_backgroundView && m_backgroundView->tintColor() ? *m_backgroundView->tintColor()
                                                             : Color::rgb(1.0, 1.0, 0.7, 1.0);
}

void HSInfoTag::setBackgroundColor(const std::optional<Color>& color) {
    requireParameter(color.has_value(), "color != nil");
    tagWindow();
    m_backgroundView->setTintColor(color);
    m_backgroundView->setNeedsDisplay(true);
}

std::optional<Color> HSInfoTag::borderColor() const {
    return m_backgroundView ? m_backgroundView->borderColor() : std::nullopt;
}

void HSInfoTag::setBorderColor(const std::optional<Color>& color) {
    requireParameter(color.has_value(), "color != nil");
    tagWindow();
    m_backgroundView->setBorderColor(color);
    m_backgroundView->setNeedsDisplay(true);
}

void HSInfoTag::windowDidResignKey() {
    hide();
}
