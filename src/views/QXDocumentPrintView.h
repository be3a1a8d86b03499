#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "utilities/HSObserver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXFilterNode;
class QXLayoutContext;
class QXWindowControlling;

// A view of the print pipeline that is never put in a window: it renders the window's current layout as one
// picture. A map layout is drawn whole from a layout context of its own (no page background, no selection);
// the outline, and the Gantt layout's task table beside its chart, are drawn from the window's own views,
// side by side. The picture is kept until the layout changes, the views change, it is reset, or the document
// changes.
class QXDocumentPrintView : public platform::View, public HSObserver {
public:
    explicit QXDocumentPrintView(QXWindowControlling& controller);
    ~QXDocumentPrintView() override;

    bool isFlipped() const override { return true; }
    int currentDocumentLayout() const { return m_currentDocumentLayout; }
    void setCurrentDocumentLayout(int layout);
    // The window's views of the layout, left to right; empty for a map layout.
    const std::vector<std::shared_ptr<platform::View>>& views();
    void setViews(std::vector<std::shared_ptr<platform::View>> views);
    // The view's own context of a map layout, made and laid out on first request.
    QXLayoutContext* contextForLayoutName(const std::string& name);
    // The size of the whole picture (the view is resized to it).
    platform::Rect printFrame();
    void drawRect(const platform::Rect& dirtyRect) override;
    void setNeededForPrinting(bool needed);
    bool hasPrintImage() const { return m_printImage.has_value(); }
    const platform::Image& printImage();
    void setPrintImage(std::optional<platform::Image> image) { m_printImage = std::move(image); }
    void resetPrintImage() { setPrintImage(std::nullopt); }
    // Draws the picture in vectors into the current context, at the origin, unscaled.
    void drawPicture(const platform::Rect& rect);
    // The filter the printed map is limited to (the print layout's printing area); none prints every branch.
    QXFilterNode* filter() const { return m_filter.get(); }
    void setFilter(std::shared_ptr<QXFilterNode> filter);

    // Any change of the document drops the picture, so prints never show a stale map.
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode*, const std::string&) override { resetPrintImage(); }
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& key) override;
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode* node, const std::string& key) override;
    void notifiedOfTaskNodeDidChangeProperty(QXTaskNode*, const std::string&) override { resetPrintImage(); }
    void notifiedOfCommentNodeDidChangeProperty(QXCommentNode*, const std::string&) override { resetPrintImage(); }
    void notifiedOfPictureNodeDidChangeProperty(QXPictureNode*, const std::string&) override { resetPrintImage(); }
    void notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode*, const std::string&) override { resetPrintImage(); }
    void notifiedOfConnectionNodeDidChangeProperty(QXConnectionNode*, const std::string&) override {
        resetPrintImage();
    }
    void notifiedOfNodeAttach(QXNode*) override { resetPrintImage(); }
    void notifiedOfNodeDetach(QXNode*) override { resetPrintImage(); }

    // Starts observing the document; the owner calls it once the view is held by a shared pointer.
    void observeDocument();

private:
    std::string mapLayoutName() const;
    void dropContext();

    QXWindowControlling* m_controller;
    QXDocumentNode* m_observed = nullptr;
    std::optional<platform::Image> m_printImage;
    std::optional<std::vector<std::shared_ptr<platform::View>>> m_views;
    int m_currentDocumentLayout = 0;
    std::shared_ptr<QXLayoutContext> m_context;
    std::shared_ptr<QXFilterNode> m_filter;
};
