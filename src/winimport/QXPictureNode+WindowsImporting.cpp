/*
 * Carries the size, aspect, opacity, line and position of a Windows image view over to the style
 * of a picture node. The floating variant first applies the plain image values, then derives the
 * offset from the picture size these have set.
 */
#include "winimport/WindowsImporting.h"

#include "winimport/QXWINFloatingImageView.h"
#include "winimport/QXWINNode.h"

#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"

// For a view at (100, 50) sized 40x20, a target at (60, 30) sized 80x40 and a 40x20 picture, the
// offset is (120-60-20, 50-60+40-10) = (40, 20). Without a target, a document height of 500 gives
// (120, 420).
platform::Point floatingOffset(const QXWINImportContext& context, const platform::Rect& view, QXWINNode* targetWinNode,
                               platform::Size size) {
    const double px = view.origin.x, py = view.origin.y, pw = view.size.width, ph = view.size.height;
    if (targetWinNode) {
        const platform::Rect target = targetWinNode->boundingRect();
        const double tx = target.origin.x, ty = target.origin.y, th = target.size.height;
        return {(px + pw / 2) - tx - size.width / 2, (ty + th / 2) - (py + ph / 2) + th - size.height / 2};
    }
    if (context.windowsDocumentSize)
        return {px + pw / 2, context.windowsDocumentSize->height - (py + ph / 2) - ph};
    return {0, 0};
}

void applyStylesFromWinImageView(QXPictureNode& picture, QXWINImageView* view) {
    auto style = picture.style();
    if (!style)
        return;
    // A null view still writes the style: a default rectangle's size, no kept aspect and full
    // opacity.
    const platform::Rect rect = view ? view->boundingRect() : platform::Rect();
    style->setPictureSize(rect.size);
    style->setPictureKeepAspect(view && view->maintainAspectRatio());
    style->setPictureOpacity(view ? view->macOpacity() : 1.0f);
}

void applyStylesFromWinFloatinImageView(QXWINImportContext& context, QXPictureNode& picture,
                                        QXWINFloatingImageView& view, QXWINNode* targetWinNode) {
    // Must run first, as adjustSize below works on the picture size it stores.
    applyStylesFromWinImageView(picture, &view);
    auto style = picture.style();
    if (!style)
        return;
    const platform::Size size = picture.adjustSize(style->pictureSize());
    style->setFloatingTargetOffset(floatingOffset(context, view.boundingRect(), targetWinNode, size));
    style->setFloatingLineColor(view.lineColor());
    style->setFloatingLineWidth(static_cast<float>(view.lineWidth()));
}
