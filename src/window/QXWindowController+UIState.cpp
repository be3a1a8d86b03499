/*
 * Carries a window's interface state into and out of its document, and makes the pictures stored
 * with it. Saving and restoring share one dictionary held by the document node, so a key or value
 * type changed on one side must change on the other. documentWillSave drives the saving side, and
 * the pictures pass through m_cachedPreview, where empty data stands for no picture.
 */
#include "canvas/QXLayoutContext.h"
#include "exporting/QXMapPreview.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Window.h"
#include "views/QXDocumentView.h"
#include "window/QXViewsLayoutManager.h"
#include "window/QXWindowController.h"

using platform::PropertyValue;

namespace {

// A missing key and a stored null give the same empty result, so callers need one test before they
// check the type.
std::optional<PropertyValue> storedValue(const PropertyValue::Dictionary& options, const std::string& key) {
    auto found = options.find(key);
    if (found == options.end() || found->second.isNull())
        return std::nullopt;
    return found->second;
}

// Shows the legend the document was saved with once the window is on the screen, where its work area is: a window
// not yet placed and laid out there has no place to tell, and the legend would be put beside it.
void showRestoredLegend(QXWindowController& controller, int tries = 0) {
    auto* panel = controller.legendInspector();
    if (!panel)
        return;
    auto* native = controller.isWindowLoaded() ? controller.window()->nativeWindow() : nullptr;
    // A loaded window without a screen origin is asked again every 0.05 seconds, up to 200 times;
    // after about 10 seconds the legend is shown regardless. With no native window there is
    // nothing to wait for, and it is shown at once.
    if (native && !native->screenOrigin() && tries < 200) {
        platform::RunLoop::main().performAfterDelay(
            &controller, [&controller, tries] { showRestoredLegend(controller, tries + 1); }, 0.05);
        return;
    }
    panel->show();
}

} // namespace

void QXWindowController::saveUIState() {
    auto* node = documentNode();
    if (!node)
        return;
    auto& options = node->userInterfaceOptions();
    auto* legend = legendInspector();
    const bool legendShown = legend && legend->isVisible();
    options["QXLegendShow"] = PropertyValue(legendShown);
    // A hidden legend drops its saved origin, so no outdated place stays behind. A visible one
    // that reports no origin leaves the earlier entry as it was.
    if (!legendShown)
        options.erase("QXLegendOrigin");
    else if (auto origin = legend->panelOrigin())
        options["QXLegendOrigin"] = PropertyValue(platform::stringFromPoint(*origin));
    options["QXFormatBarShow"] = PropertyValue(m_showFormatBar);
    // Going through float keeps only single precision: a scale of 1.1 is stored as about
    // 1.10000002. Without a view the earlier entry stays.
    if (auto* view = documentViewInterface())
        options["QXCurrentDocumentScale"] = PropertyValue(double(float(view->scaleFactor())));
    options["QXTextNoteVisible"] = PropertyValue(isTextNoteVisible());
    if (m_viewsManager)
        options["QXTextNoteHeight"] = PropertyValue(double(float(m_viewsManager->textNoteHeight())));
}

// The layout is set before the focused branch, the scale and the note height, so these are applied
// with the restored layout already in place.
void QXWindowController::restoreUIState() {
    auto* node = documentNode();
    if (!node)
        return;
    setDocumentLayout(int(node->documentLayout()));
    if (auto* focused = node->focusedBranch())
        if (auto* context = layoutContext())
            context->setFocusedBranch(focused);
    // Taken as a copy, so the values read below stay as stored even if a setter changes the node's
    // options meanwhile.
    const auto options = node->userInterfaceOptions();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    if (auto* view = documentViewInterface()) {
        // Stored scales are factors while the default is a percentage: 1.5 in the document and 150
        // in the defaults both give 1.5. A default of zero or less leaves the choice to
        // scaleToFitIfBig.
        if (auto scale = storedValue(options, "QXCurrentDocumentScale"); scale && scale->isNumber())
            view->setScaleFactor(scale->realValue());
        else if (double percent = defaults.doubleForKey("QXDefaultDocumentScale"); percent > 0)
            view->setScaleFactor(percent / 100);
        else
            view->scaleToFitIfBig();
    }
    if (auto height = storedValue(options, "QXTextNoteHeight"); height && height->isNumber())
        viewsManager().setTextNoteHeight(height->realValue());
    // The document's choice wins; the user default is read only when the document holds no usable
    // value.
    if (auto visible = storedValue(options, "QXTextNoteVisible"); visible && visible->isNumber())
        setTextNoteVisible(visible->boolValue());
    else
        setTextNoteVisible(defaults.boolForKey("QXTextNoteVisible"));
    if (auto show = storedValue(options, "QXFormatBarShow"); show && show->isNumber())
        m_showFormatBar = show->boolValue();
    if (auto legend = storedValue(options, "QXLegendShow"); legend && legend->isNumber() && legend->boolValue()) {
        if (auto origin = storedValue(options, "QXLegendOrigin"); origin && origin->isString())
            if (auto* panel = legendInspector())
                panel->setLastPanelOrigin(platform::pointFromString(origin->stringValue()));
        // Even with a zero delay the call waits for the run loop, so layoutDocumentViews below has
        // run before the legend looks for its place.
        platform::RunLoop::main().performAfterDelay(this, [this] { showRestoredLegend(*this); }, 0);
    }
    layoutDocumentViews();
}

// Pending edits are stored before every save, autosaves included; the interface state and the pictures only
// when the save cannot be dropped.
void QXWindowController::documentWillSave(bool implicitlyCancellableAutosave) {
    auto* node = documentNode();
    if (!node)
        return;
    // Committing comes first so that text still being edited reaches the document before the state
    // and pictures are taken from it.
    commitEditing(platform::EditingCommit::Record);
    if (!implicitlyCancellableAutosave) {
        saveUIState();
        savePreviewImages();
    }
    node->saveIgnoredWords();
}

// The thumbnail is the layout's picture, never drawn; off the main thread it is the only picture stored, and the
// cache is left alone.
void QXWindowController::savePreviewImages(bool onMainThread) {
    auto* node = documentNode();
    if (!node)
        return;
    if (!onMainThread) {
        if (auto thumbnail = QXMapPreview::layoutThumbnail(documentLayout()); !thumbnail.empty())
            node->setDataNamed(thumbnail, "thumbnail");
        return;
    }
    // A cached picture is reused while it is not empty, so code that needs a fresh one has to
    // clear the entry first. An empty entry, left by a failed attempt, is generated again;
    // insert_or_assign is needed because a plain insert would keep it.
    auto preview = m_cachedPreview.find("preview_data");
    if (preview == m_cachedPreview.end() || preview->second.empty())
        preview = m_cachedPreview.insert_or_assign("preview_data", generateJPGPreview()).first;
    // Skipping empty data leaves a picture already in the document in place.
    if (!preview->second.empty())
        node->setDataNamed(preview->second, "preview");
    auto thumbnail = m_cachedPreview.find("thumbnail_data");
    if (thumbnail == m_cachedPreview.end() || thumbnail->second.empty())
        thumbnail =
            m_cachedPreview.insert_or_assign("thumbnail_data", QXMapPreview::layoutThumbnail(documentLayout())).first;
    if (!thumbnail->second.empty())
        node->setDataNamed(thumbnail->second, "thumbnail");
}

platform::Data QXWindowController::generateJPGPreview() {
    return generateJPGPreviewWithMaxImageSize({QXMapPreview::PreviewSide, QXMapPreview::PreviewSide});
}

platform::Data QXWindowController::generateJPGPreviewWithMaxImageSize(platform::Size maximum) {
    auto picture = generateExportPictureWithOptions(QXMapPreview::AllIncluded, maximum);
    return picture ? picture->jpegRepresentation(0.8) : platform::Data();
}

platform::Data QXWindowController::generatePNGPreviewWithMaxImageSize(platform::Size maximum) {
    auto picture = generateExportPictureWithOptions(QXMapPreview::AllIncluded, maximum);
    return picture ? picture->pngRepresentation() : platform::Data();
}

// Outline and Gantt layouts have their own image routines, which take only the size limit, so
// drawMask and rootBranchId have no effect there. Without a document node the result is empty,
// which the JPG and PNG methods turn into empty data.
std::optional<platform::Image> QXWindowController::generateExportPictureWithOptions(int32_t drawMask,
                                                                                    platform::Size maximum,
                                                                                    const std::string& rootBranchId) {
    auto* node = documentNode();
    if (!node)
        return std::nullopt;
    if (m_documentLayout == QXLayoutOutline)
        return imageForOutline(maximum);
    if (m_documentLayout == QXLayoutGantt)
        return imageForGantt(maximum);
    return QXMapPreview::exportPicture(*node, QXMapPreview::pictureLayoutName(m_documentLayout), drawMask, maximum,
                                       rootBranchId);
}
