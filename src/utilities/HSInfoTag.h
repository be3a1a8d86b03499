#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

class HSInfoTagBgView;
class HSInfoTagWindow;

inline constexpr const char* HSInfoTagWillHideNotification = "HSInfoTagWillHide";

// A small floating label shown next to the mouse or an object: a borderless, shadowed window with the text
// on a pale yellow rectangle. It sizes itself to its text and hides at once or by fading out.
class HSInfoTag {
public:
    static constexpr float MaximumWidth = 400.0f;

    HSInfoTag();
    ~HSInfoTag();
    HSInfoTag(const HSInfoTag&) = delete;
    HSInfoTag& operator=(const HSInfoTag&) = delete;

    // The most recently made tag; one is made when there is none.
    static HSInfoTag& sharedInstance();
    static const platform::Font& defaultFont();
    static void setDefaultFont(const platform::Font& font);
    // None: no explicit foreground colour.
    static const std::optional<platform::Color>& defaultColor();
    static void setDefaultColor(std::optional<platform::Color> color);

    std::string title() const;
    // The text in the default font and colour; none keeps the old text (and still restyles and resizes).
    void setTitle(const std::optional<std::string>& title);
    platform::AttributedString attributedTitle() const;
    void setAttributedTitle(const platform::AttributedString& title);

    platform::Size contentSizeForMaxWidth(float width);
    platform::Size size();
    // Keeps the top-left corner.
    void setSize(platform::Size size);
    void sizeToFit();
    void sizeToMaxWidth(float width);
    void sizeToWidth(float width);
    bool isVisible() const;
    // The window of the view the tag was last placed for (not the tag's own window).
    platform::Window* window() const { return m_ownersWindow; }
    HSInfoTagWindow& tagWindow();

    // Top-left corner at a screen point.
    void showWithTopLeft(platform::Point screenPoint);
    void showWithTopLeft(platform::Point screenPoint, const std::string& title);
    void showWithTopLeft(platform::Point screenPoint, const platform::AttributedString& title);
    // Top-left corner at a point of a view that must be in a window.
    void showWithTopLeft(platform::Point point, platform::View& view);
    void showWithAlignRelativeToRect(const platform::Rect& rect, platform::View& view);
    void showTaggedToRightSideOfRect(const platform::Rect& rect, platform::View& view);
    void showTaggedToTopRightOfRect(const platform::Rect& rect, platform::View& view);
    void showTaggedToBelowOfRect(const platform::Rect& rect, platform::View& view);

    // The top-left point showWithAlignRelativeToRect uses: below the rect, above it when there is no room
    // below, clamped to the view's width (flipped view coordinates).
    static platform::Point alignedTopLeft(const platform::Rect& rect, platform::Size tagSize, platform::Size viewSize);

    void hide();
    void hideWithFadeOutEffect();

    platform::Color backgroundColor() const;
    void setBackgroundColor(const std::optional<platform::Color>& color);
    std::optional<platform::Color> borderColor() const;
    void setBorderColor(const std::optional<platform::Color>& color);

    // Window delegate: losing key status hides the tag.
    void windowDidResignKey();

private:
    class TextView;
    TextView& tagView();
    void ownersWindowFromView(platform::View& view);

    platform::Window* m_ownersWindow = nullptr;
    std::unique_ptr<platform::MutableAttributedString> m_tagStorage;
    std::shared_ptr<TextView> m_tagView;
    std::shared_ptr<HSInfoTagBgView> m_backgroundView;
    std::shared_ptr<HSInfoTagWindow> m_window;
    uint64_t m_resignToken = 0;
};
