#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace platform {

class Image;

// A colour value in one of three device-independent spaces, with alpha. Components are 0..1.
class Color {
public:
    enum class Space { RGB, Gray, CMYK };

    Color() = default; // opaque black, RGB
    static Color rgb(double red, double green, double blue, double alpha = 1.0);
    static Color gray(double white, double alpha = 1.0);
    static Color cmyk(double cyan, double magenta, double yellow, double black, double alpha = 1.0);

    static Color blackColor() { return gray(0); }
    static Color whiteColor() { return gray(1); }
    static Color clearColor() { return gray(0, 0); }

    Space space() const { return m_space; }
    size_t numberOfComponents() const; // without alpha
    // The components in this colour's own space, followed by alpha.
    std::array<double, 5> components() const { return m_c; }

    // Converted components (naive device conversions, as a colour panel does).
    double redComponent() const;
    double greenComponent() const;
    double blueComponent() const;
    double whiteComponent() const;
    double cyanComponent() const;
    double magentaComponent() const;
    double yellowComponent() const;
    double blackComponent() const;
    double alphaComponent() const { return m_c[numberOfComponents()]; }

    Color inSpace(Space space) const;
    Color toRGB() const { return inSpace(Space::RGB); }
    Color withAlpha(double alpha) const;

    friend bool operator==(const Color& a, const Color& b) {
        // Component by component, unrolled: drawing compares a colour with the last one used for each shape.
        return a.m_space == b.m_space && a.m_c[0] == b.m_c[0] && a.m_c[1] == b.m_c[1] && a.m_c[2] == b.m_c[2] &&
               a.m_c[3] == b.m_c[3] && a.m_c[4] == b.m_c[4] && a.m_pattern == b.m_pattern;
    }

    // A pattern colour: the image repeated from the origin of the device's base space. Its
    // components are those of opaque black; drawing code asks isPattern() first.
    static Color withPatternImage(const Image& image);
    bool isPattern() const { return m_pattern != nullptr; }
    const Image* patternImage() const { return m_pattern.get(); }

    // This colour mixed with `fraction` of `other`, in RGB; pattern colours give this colour unchanged.
    Color blendedWithFraction(double fraction, const Color& other) const;

    // Set as the fill and stroke colour (or one of them) of the current graphics state.
    void set() const;
    void setFill() const;
    void setStroke() const;

private:
    Space m_space = Space::RGB;
    std::array<double, 5> m_c{0, 0, 0, 1, 0};
    std::shared_ptr<const Image> m_pattern;
};

} // namespace platform
