/*
 * Carries the size, position, line and frame of a Windows note view over to the style of a
 * floating comment.
 */
#include "winimport/WindowsImporting.h"

#include "winimport/QXWINNoteTextView.h"

#include "model/QXCommentNode.h"
#include "model/QXStyleNode.h"

void applyStylesFromWinNoteTextView(QXWINImportContext& context, QXCommentNode& comment, QXWINNoteTextView& view,
                                    QXWINNode* targetWinNode) {
    auto style = comment.style();
    if (!style)
        return;
    const platform::Rect rect = view.boundingRect();
    // Only the width is stored; the height matters just for the offset computed next, which is
    // relative to the target node.
    style->setCommentTextWidth(static_cast<float>(rect.size.width));
    style->setFloatingTargetOffset(floatingOffset(context, rect, targetWinNode, rect.size));
    style->setFloatingLineColor(view.lineColor());
    style->setFloatingFrameColor(view.frameColor());
    style->setFloatingFrameWidth(static_cast<float>(view.frameWidth()));
    style->setFloatingLineWidth(static_cast<float>(view.lineWidth()));
}
