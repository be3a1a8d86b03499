/*
 * Copies the colour, hover colour and line width of a Windows relation to the connection's style;
 * without a style nothing is changed.
 */
#include "winimport/WindowsImporting.h"

#include "winimport/QXWINRelationLink.h"

#include "model/QXConnectionNode.h"
#include "model/QXStyleNode.h"

void applyStylesFromWinRelationLink(QXConnectionNode& connection, const QXWINRelationLink& link) {
    auto style = connection.style();
    if (!style)
        return;
    style->setConnectionColor(link.lineColor());
    style->setConnectionHoverColor(link.hoverColor());
    style->setConnectionLineWidth(static_cast<float>(link.lineWidth()));
}
