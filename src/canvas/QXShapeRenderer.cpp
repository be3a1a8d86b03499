/*
 * Supplies the renderer that frame shapes draw with: by default one that forwards each call to the
 * current platform graphics, or another one installed for a scope. The choice is a single pointer
 * shared by the whole process, which a scope swaps on entry and puts back on exit. The default
 * looks up the current graphics on every call, so it follows changes of graphics and holds no
 * state of its own.
 */
#include "canvas/QXShapeRenderer.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Shadow.h"
#include "utilities/NSBezierPathEx.h"

#include <cmath>
#include <numbers>

namespace {

class GraphicsRenderer : public QXShapeRenderer {
public:
    // A given colour is set on the graphics and not put back, so a later fill without a colour
    // uses it unless the state has been restored in between.
    void fillPath(const platform::BezierPath& path, const std::optional<platform::Color>& color) override {
        if (auto* g = platform::Graphics::current()) {
            if (color)
                g->setFillColor(*color);
            g->fillPath(path);
        }
    }
    void strokePath(const platform::BezierPath& path, const std::optional<platform::Color>& color) override {
        if (auto* g = platform::Graphics::current()) {
            if (color)
                g->setStrokeColor(*color);
            g->strokePath(path);
        }
    }
    void fillPathWithGradient(const platform::BezierPath& path, const platform::Color& from, const platform::Color& to,
                              double angle) override {
        auto* g = platform::Graphics::current();
        if (!g || path.isEmpty())
            return;
        // Confines the clip to this call; without the guard, everything drawn later would be cut
        // to the path.
        platform::Graphics::StateGuard guard(*g);
        g->clipToPath(path);
        platform::Rect r = path.bounds();
        double radians = angle * std::numbers::pi / 180;
        // The axis runs through the centre of the path's bounds, reaching half the width times the
        // cosine and half the height times the sine to each side. For bounds of 100 by 40, an
        // angle of 0 runs the full 100 across and 90 runs the full 40 from minimum to maximum y.
        double dx = std::cos(radians) * r.size.width / 2, dy = std::sin(radians) * r.size.height / 2;
        g->drawLinearGradient({r.midX() - dx, r.midY() - dy}, {r.midX() + dx, r.midY() + dy}, from, to, true, true);
    }
    void drawBlur(const platform::BezierPath& path, const platform::Color& color, double radius) override {
        drawBlurWithColorRadius(path, color, radius);
    }
    // Each save needs a matching restore, as these act on the graphics' own state stack.
    void saveState() override { platform::Graphics::saveGraphicsState(); }
    void restoreState() override { platform::Graphics::restoreGraphicsState(); }
    void clipToPath(const platform::BezierPath& path) override {
        if (auto* g = platform::Graphics::current())
            g->clipToPath(path);
    }
    void setShadow(platform::Point offset, double blur, const platform::Color& color) override {
        platform::Shadow shadow;
        shadow.setShadowOffset({offset.x, offset.y});
        shadow.setShadowBlurRadius(blur);
        shadow.setShadowColor(color);
        if (auto* g = platform::Graphics::current())
            g->setShadow(shadow);
    }
    bool isDrawingToScreen() const override {
        auto* g = platform::Graphics::current();
        return g && g->isDrawingToScreen();
    }
    bool shouldAntialias() const override {
        auto* g = platform::Graphics::current();
        // With no current graphics this answers true, the same as the base class default, while
        // isDrawingToScreen answers false.
        return !g || g->shouldAntialias();
    }
    void setColor(const platform::Color& color) override {
        if (auto* g = platform::Graphics::current()) {
            g->setFillColor(color);
            g->setStrokeColor(color);
        }
    }
    void setShouldAntialias(bool antialias) override {
        if (auto* g = platform::Graphics::current())
            g->setShouldAntialias(antialias);
    }
};

// Returns a reference to the pointer so that the scope can assign through it. Null means that
// nothing is installed.
QXShapeRenderer*& installedRenderer() {
    static QXShapeRenderer* renderer = nullptr;
    return renderer;
}

} // namespace

QXShapeRenderer& QXShapeRenderer::current() {
    static GraphicsRenderer graphics;
    return installedRenderer() ? *installedRenderer() : graphics;
}

bool QXShapeRenderer::isInstalled() {
    return installedRenderer() != nullptr;
}

// The renderer is borrowed and must outlive the scope. Scopes have to end in reverse order: with B
// opened inside A, leaving B brings A back and leaving A brings the default back.
QXShapeRenderer::Scope::Scope(QXShapeRenderer& renderer) : m_previous(installedRenderer()) {
    installedRenderer() = &renderer;
}

QXShapeRenderer::Scope::~Scope() {
    installedRenderer() = m_previous;
}
