#pragma once

#include "platform/graphics/Image.h"

#include <optional>
#include <string>

// One state of a template button: its picture and the picture cut into a left corner, a middle and a right
// corner.
class QXHTMLButtonStruct {
public:
    // Forgets everything and disables the state.
    void reset() { *this = QXHTMLButtonStruct(); }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool flag) { m_enabled = flag; }
    const std::optional<platform::Image>& image() const { return m_image; }
    void setImage(std::optional<platform::Image> image) { m_image = std::move(image); }
    const std::string& buttonPath() const { return m_buttonPath; }
    void setButtonPath(const std::string& path) { m_buttonPath = path; }
    const std::optional<platform::Image>& imageLeft() const { return m_imageLeft; }
    void setImageLeft(std::optional<platform::Image> image) { m_imageLeft = std::move(image); }
    const std::optional<platform::Image>& imageCenter() const { return m_imageCenter; }
    void setImageCenter(std::optional<platform::Image> image) { m_imageCenter = std::move(image); }
    const std::optional<platform::Image>& imageRight() const { return m_imageRight; }
    void setImageRight(std::optional<platform::Image> image) { m_imageRight = std::move(image); }

private:
    bool m_enabled = false;
    std::optional<platform::Image> m_image;
    std::string m_buttonPath;
    std::optional<platform::Image> m_imageLeft;
    std::optional<platform::Image> m_imageCenter;
    std::optional<platform::Image> m_imageRight;
};
