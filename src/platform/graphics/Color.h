#pragma once

#include <array>
#include <cstddef>

namespace platform {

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

    friend bool operator==(const Color& a, const Color& b);

private:
    Space m_space = Space::RGB;
    std::array<double, 5> m_c{0, 0, 0, 1, 0};
};

} // namespace platform
