#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/View.h"
#include "utilities/HSObserver.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QXLayoutNode;
class QXStyleNode;
class QXWindowControlling;

// Where an alignment code puts a box of a size in an area: tens the horizontal place (1 centred, 2 right, else
// left), units the vertical place (1 middle, 2 bottom, else top), in y-down coordinates.
platform::Point QXAlignedOrigin(int32_t code, platform::Size box, platform::Size area);

// The view the print operation prints: a poster of h × v pages over which the window's current layout's
// picture (from the document print view) is drawn, scaled and shifted by the layout's print settings, with a
// line of document information, the legend and a logo. y grows downwards.
class QXPrintingView : public platform::View, public HSObserver {
public:
    QXPrintingView();
    ~QXPrintingView() override;

    // Sets the controller once; null detaches from the layout.
    void setController(QXWindowControlling* controller);
    QXWindowControlling* controller() const { return m_controller; }
    QXLayoutNode* layoutNode() const { return m_layoutNode.get(); }
    QXStyleNode* style() const { return m_style.get(); }
    const std::optional<platform::Image>& legendImage() const { return m_legendImage; }
    void setLegendImage(std::optional<platform::Image> image) { m_legendImage = std::move(image); }
    std::optional<platform::Image> logoImage() const;

    // The poster size and the page geometry.
    platform::Size printSize();
    platform::Size pageSize();
    void scaleToFitPages();
    void actualSize();
    void reloadPrintInfo();

    int documentLayout() const;
    void setDocumentLayout(int layout);
    const platform::PrintInfo& printInfo();

    std::optional<std::pair<int64_t, int64_t>> knowsPageRange() const override;
    platform::Rect rectForPage(int64_t page) const override;
    platform::Point locationOfPrintRect();
    bool isFlipped() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;

    // Listeners of print-info changes (the print layout view), by owner.
    void addPrintInfoListener(const void* owner, std::function<void()> listener);
    void removePrintInfoListener(const void* owner);

    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode* node, const std::string& key) override;
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* node, const std::string& key) override;

private:
    void detachFromLayout();
    void adjustCanvas();
    void printInfoDidChange();
    void drawBox(const platform::Image& image, double scale, int32_t alignment);

    QXWindowControlling* m_controller = nullptr;
    std::shared_ptr<QXLayoutNode> m_layoutNode;
    std::shared_ptr<QXStyleNode> m_style;
    QXDocumentNode* m_observed = nullptr;
    std::optional<platform::PrintInfo> m_printInfo;
    platform::Rect m_drawBounds;
    std::optional<platform::Image> m_legendImage;
    std::map<const void*, std::function<void()>> m_listeners;
};
