#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

#include <optional>

// What the frame shapes draw with. The default renders into the current platform graphics context; another
// renderer (a recording one) can be installed for a scope with QXShapeRenderer::Scope.
class QXShapeRenderer {
public:
    virtual ~QXShapeRenderer() = default;

    // No colour: the colour that is current stays.
    virtual void fillPath(const platform::BezierPath& path, const std::optional<platform::Color>& color) = 0;
    virtual void strokePath(const platform::BezierPath& path, const std::optional<platform::Color>& color) = 0;
    virtual void fillPathWithGradient(const platform::BezierPath& path, const platform::Color& from,
                                      const platform::Color& to, double angle) = 0;
    virtual void drawBlur(const platform::BezierPath& path, const platform::Color& color, double radius) = 0;
    virtual void saveState() = 0;
    virtual void restoreState() = 0;
    virtual void clipToPath(const platform::BezierPath& path) = 0;
    virtual void setShadow(platform::Point offset, double blur, const platform::Color& color) = 0;
    virtual bool isDrawingToScreen() const = 0;
    virtual bool shouldAntialias() const { return true; }
    // Both the fill and the stroke colour.
    virtual void setColor(const platform::Color&) {}
    virtual void setShouldAntialias(bool) {}

    static QXShapeRenderer& current();
    // Whether a renderer is installed for a scope, in place of drawing into the current graphics.
    static bool isInstalled();

    class Scope {
    public:
        explicit Scope(QXShapeRenderer& renderer);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QXShapeRenderer* m_previous;
    };
};
