/*
 * Drives an export from the choice of its options to the closing alert. The sheet route goes
 * through initDefaults, the option views, didEndExportOptionsSheet, runSavePanel, dispatch,
 * performRun and finishRun; the quick route uses the same steps but goes straight from
 * initDefaults to the save panel. m_exporting admits one export at a time and is released on every
 * way out, for Word only after its postponed run. m_exportType is -1 while no type is chosen, and
 * m_exportOptions is the working copy handed to the exporter. The parent window controller has to
 * be set before initDefaults, because the option sets and branches are read from its document.
 */
#include "window/QXExportPanelController.h"

#include "document/QXDocument.h"
#include "importexport/QXConversionHost.h"
#include "importexport/QXExportTypes.h"
#include "importexport/QXOfficeExport.h"
#include "importexport/QXProgressSession.h"
#include "importexport/QXRTFExport.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "utilities/QXReferenceOpener.h"
#include "window/QXExportViewController.h"
#include "window/QXPictureExportViewController.h"
#include "window/QXSelectRootPanelController.h"
#include "window/QXWindowController.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;
using platform::Rect;

namespace {

// User defaults key of the folder last exported to: dispatch writes it and runSavePanel reads it
// for the next panel.
constexpr char LastExportFolderKey[] = "QXLastExportFolder";
// Leaves a margin of 20 on both sides of the 520 wide matrix and option views.
constexpr platform::Size SheetSize{560, 480};

// The option views place their controls by fixed coordinates within this size. The box that holds
// them starts at y 82, so its top is at 412, just under the type buttons at 420.
constexpr platform::Size OptionViewSize{520, 330};

// The custom template's row: its check box and the button at the right of the options as wide as their titles, the
// field between them.
void fitTemplateRow(platform::Button& box, platform::TextField& field, platform::Button& button) {
    // The box and the button are sized first, since the field gets what is left between them. With
    // the box ending at x 325 and a button 70 wide, the button starts at 450 and the field runs
    // from 325 to 446, leaving a gap of 4.
    const platform::Rect boxFrame = box.frame();
    // The box never becomes narrower than the frame it was made with; a longer translated title
    // only widens it.
    box.setFrameSize({std::max(boxFrame.width(), std::ceil(box.cell().cellSize().width)), boxFrame.height()});
    button.sizeToFit();
    const double width = std::ceil(button.frame().width());
    button.setFrame({OptionViewSize.width - width, 8, width, 28});
    const double left = box.frame().maxX();
    const platform::Rect before = field.frame();
    field.setFrame({left, before.minY(), OptionViewSize.width - width - 4 - left, before.height()});
}

// The map is created on first use, so a maker can be registered at any time, even while other
// static objects are still being initialised.
std::map<int32_t, QXExportPanelController::PaneMaker>& paneMakers() {
    static std::map<int32_t, QXExportPanelController::PaneMaker> makers;
    return makers;
}

// The pattern is looked up as a localization key before the value goes in; the other way round,
// the lookup would search for a text that already contains a path.
std::string formatted(const std::string& pattern, const std::string& value) {
    std::string text = platform::localizedString(pattern);
    // Only the first placeholder is replaced and the value isn't searched again, so a path that
    // itself contains "%@" stays whole. A translation without a placeholder comes back as it is.
    if (auto at = text.find("%@"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

// Makes a branch title fit for a pop-up item or a file name. Characters are replaced one for one,
// so "\r\n" turns into two spaces.
std::string withoutLineEndings(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

QXExportPanelController::QXExportPanelController() = default;

// Returns the zero-based position of the pressed button in the order given: 0 for the first, 1 for
// the second. Callers compare with these positions, so changing the order of the buttons changes
// the meaning of the answer.
int64_t QXExportPanelController::runAlert(const std::string& title, const std::string& message,
                                          std::vector<std::string> buttons, const std::string& windowTitle) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(title);
    alert->setInformativeText(message);
    for (auto& button : buttons)
        alert->addButtonWithTitle(button);
    // Without a window title the alert runs its own modal loop. Otherwise its window is titled and
    // run through the application, and the result is shifted by the same constant, so both ways
    // return the same positions.
    if (windowTitle.empty())
        return alert->runModal() - platform::AlertFirstButtonReturn;
    auto panel = alert->window();
    panel->setTitle(windowTitle);
    panel->center();
    return platform::Application::shared().runModalForWindow(*panel) - platform::AlertFirstButtonReturn;
}
QXExportPanelController::~QXExportPanelController() {
    // A run put off to the next turn of the run loop goes with the sheet.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

// Without a window controller or document the time scale counts as 0, so the question can still be
// answered.
bool QXExportPanelController::isAllowedExportType(int64_t type, QXWindowController* windowController) {
    auto* node = windowController ? windowController->documentNode() : nullptr;
    return QXExportTypes::isAllowedExportType(type, node ? node->timeScaleType() : 0);
}

// The Word pane builds its style pop-up from this list in this order. The list is made once, so
// the returned reference stays valid.
const std::vector<std::string>& QXExportPanelController::wordBibliographyStyleNames() {
    static const std::vector<std::string> names = {"Template defined",
                                                   "APA Fifth Edition",
                                                   "Chicago Fifteenth Edition",
                                                   "GB7714 2005",
                                                   "GOST \u2013 Name Sort",
                                                   "GOST \u2013 Title Sort",
                                                   "ISO 690 \u2013 First Element and Date",
                                                   "ISO 690 \u2013 Numerical Reference",
                                                   "MLA Sixth Edition",
                                                   "SIST02",
                                                   "Turabian Sixth Edition",
                                                   "Harvard \u2013 Anglia 2008"};
    return names;
}

// A later maker for the same type replaces the earlier one. It has no effect on a pane already
// built, because exportOptionViewForType keeps the views it made.
void QXExportPanelController::setOptionPaneMaker(int32_t type, PaneMaker maker) {
    paneMakers()[type] = std::move(maker);
}

// Requires a parent window controller that has a document; neither pointer is checked here.
// Methods that can run without them, such as isActiveNumbering, test both first.
QXDocumentNode& QXExportPanelController::document() const {
    return *m_parentWindowController->documentNode();
}

// Returns the document's own set and not a copy: assigning to the result changes the document at
// once.
ExportOptions& QXExportPanelController::documentOptions(const std::string& name) const {
    return document().optionsForName(name);
}

namespace {

// The option sets an export keeps in the document.
constexpr const char* KeptOptionSets[] = {"export.word", "export.picture", "export.powerpoint",
                                          "export.rtf",  "export.html",    "export.html.customize"};

// Puts the sets into the node; the step recorded puts back the ones they replaced.
void restoreOptionSets(const std::weak_ptr<QXNode>& weak, const std::map<std::string, ExportOptions>& sets) {
    // The step holds the document weakly, so the undo history doesn't keep it alive. If the
    // document is gone or has no undo manager, nothing is changed.
    auto node = std::static_pointer_cast<QXDocumentNode>(weak.lock());
    auto* undo = node ? node->undoManager() : nullptr;
    if (!undo)
        return;
    // The exchange puts the given set in and hands back the one it replaced, and those replaced
    // sets go into the next step. If the user changed A to B, undoing puts A back and records B,
    // so the same function also serves the way forward again.
    std::map<std::string, ExportOptions> replaced;
    for (const auto& [name, options] : sets)
        replaced[name] = std::exchange(node->optionsForName(name), options);
    undo->registerUndo(node.get(), [weak, replaced] { restoreOptionSets(weak, replaced); });
    undo->setActionName(platform::localizedString("Export Options"));
}

} // namespace

// Copies the sets by value, since documentOptions returns references that would follow later edits
// and never show a difference. It runs last in initDefaults; any earlier, filled-in defaults would
// count as changes by the user.
void QXExportPanelController::rememberOptionSets() {
    m_optionSetsAtStart.clear();
    for (const char* name : KeptOptionSets)
        m_optionSetsAtStart[name] = documentOptions(name);
}

// Called wherever an export ends: on cancelling the sheet, on cancelling the save panel, and in
// dispatch. The snapshot is taken out of the member first, so a second call without a new
// rememberOptionSets finds nothing to record.
void QXExportPanelController::recordOptionSetsChange() {
    auto atStart = std::exchange(m_optionSetsAtStart, {});
    auto* node = m_parentWindowController ? m_parentWindowController->documentNode() : nullptr;
    auto* undo = node ? node->undoManager() : nullptr;
    if (!undo)
        return;
    // Only the sets that differ from the snapshot are kept, so undoing doesn't touch the others.
    // Their old values can be moved out because atStart is local by now.
    std::map<std::string, ExportOptions> previous;
    for (auto& [name, options] : atStart)
        if (node->optionsForName(name) != options)
            previous[name] = std::move(options);
    // An export that changed no options leaves no step in the undo history.
    if (previous.empty())
        return;
    const std::weak_ptr<QXNode> weak = node->weak_from_this();
    undo->registerUndo(node, [weak, previous] { restoreOptionSets(weak, previous); });
    undo->setActionName(platform::localizedString("Export Options"));
}

// Empty until initDefaults has created the root panel controller.
std::vector<std::shared_ptr<QXBranchNode>> QXExportPanelController::rootBranches() const {
    return m_selectRootPanelController ? m_selectRootPanelController->rootBranches()
                                       : std::vector<std::shared_ptr<QXBranchNode>>{};
}

// The selection goes to the root panel controller first; updateRootBranch then reads it back and
// carries it over to m_branchToExport and to the id stored in the document.
void QXExportPanelController::setSelectedRootBranchesIndexes(const std::set<uint64_t>& indexes) {
    if (!m_selectRootPanelController)
        return;
    m_selectRootPanelController->setSelectedRootBranchesIndexes(indexes);
    updateRootBranch();
}

// The pointers are tested before document(), which dereferences both.
bool QXExportPanelController::isActiveNumbering() const {
    return m_parentWindowController && m_parentWindowController->documentNode() && document().documentNumbering() > 0;
}

// For Word the extension follows the template, because a template with macros needs a document
// type that can hold them: "Letter.dotm" gives "docm" and "Letter.dotx" gives "docx". With the
// custom box on, the field's text decides even when it's empty; an empty name falls through to the
// general rule of QXExportTypes.
std::string QXExportPanelController::fileExtensionForExportType(int32_t type) const {
    if (type == QXExportTypes::Word) {
        // The Word controls' template decides before the set is stored.
        std::string file =
            m_wordUseCustomTemplateButton && m_wordUseCustomTemplateButton->state() == platform::ControlStateValue::On
                ? m_wordCustomTemplateField->stringValue()
                : wordExportOption_TemplateFile(m_wordOptions);
        const std::string extension = QXExportTypes::lowercaseExtension(file);
        if (!file.empty())
            return extension == "dotm" || extension == "docm" ? "docm" : "docx";
    }
    return QXExportTypes::fileExtensionForExportType(type, document());
}

// Ignored while an export is under way, including a Word run that still waits for the run loop.
void QXExportPanelController::beginSheetForWindowController(QXWindowController& windowController) {
    if (m_exporting)
        return;
    m_exporting = true;
    m_quick = false;
    // Has to come before initDefaults, which reaches the document through this pointer.
    m_parentWindowController = &windowController;
    initDefaults();
    // The code is the one given to endSheet: 1 from the export button, 0 from cancel.
    windowController.window()->beginSheet(m_exportPanel, [this](int64_t code) { didEndExportOptionsSheet(code); });
}

void QXExportPanelController::beginQuickExportSheetForWindowController(QXWindowController& windowController) {
    if (m_exporting)
        return;
    m_exporting = true;
    m_quick = true;
    // A quick export keeps its type when it ends, so it's cleared here to make initDefaults start
    // from the type stored in the document.
    m_exportType = -1;
    m_parentWindowController = &windowController;
    initDefaults();
    runSavePanel(true);
}

// The order matters. The branch is settled before the root panel controller is given it, the
// option sets are filled before the views read them, the views exist before the map picture boxes
// are set, and the snapshot for undo comes after all of these.
void QXExportPanelController::initDefaults() {
    // The previous opening's choice (if any) first, then the stored branch, then the first root branch.
    if (m_branchToExport && m_branchToExport->documentNode() != m_parentWindowController->documentNode())
        m_branchToExport = nullptr;
    // Runs before the new panel controller is made, as that one is then told to select the branch
    // found here.
    updateRootBranch();
    m_selectRootPanelController = std::make_unique<QXSelectRootPanelController>(m_parentWindowController);
    m_selectRootPanelController->setSelectedRootBranch(m_branchToExport);
    // The Word and picture sets take their defaults when empty; the others fill from the bundle.
    m_wordOptions = wordExportOptionsOfDocument(document());
    // This call and the next three are made for their effect on the document's sets; the returned
    // values aren't needed here.
    pictureExportOptionsOfDocument(document());
    QXOfficeExport::powerPointExportOptions(document());
    rtfExportOptionsOfDocument(document());
    QXExportRun::htmlExportOptionsOfDocument(document());
    // Needs the root panel controller for the branch pop-up and m_wordOptions for the Word
    // controls, so both are set above.
    loadExportPanel();
    setupMapPictureOptions();
    // No type is carried over, so the last one used in this document is taken. A stored value that
    // isn't a number is treated like none, and QXExportTypes then picks the start type with regard
    // to the document's time scale.
    if (m_exportType == -1) {
        const auto& exportSet = documentOptions("export");
        auto found = exportSet.find(ExportLastViewKey);
        std::optional<int64_t> lastView;
        if (found != exportSet.end() && found->second.isNumber())
            lastView = found->second.integerValue();
        m_exportType = QXExportTypes::initialExportType(lastView, document().timeScaleType());
    } else if (!isAllowedExportType(m_exportType)) {
        // A type kept from an earlier export may not be allowed in this document; it then serves
        // only as the wish from which an initial type is worked out.
        m_exportType = QXExportTypes::initialExportType(m_exportType, document().timeScaleType());
    }
    if (m_toolMatrix) {
        // If no button carries the type, the Word button is selected so that the row isn't left
        // without a selection.
        if (!m_toolMatrix->selectCellWithTag(m_exportType))
            m_toolMatrix->selectCellWithTag(QXExportTypes::Word);
    }
    setupExportView(exportOptionViewForType(m_exportType));
    chooseCurrentOptionSet();
    // The sets as the sheet set them up; what changes from here is the user's.
    rememberOptionSets();
}

// Takes a copy of the set belonging to the current type, so later additions to m_exportOptions,
// such as the branch id, don't reach the document by themselves. Has to be called again whenever
// the type changes.
void QXExportPanelController::chooseCurrentOptionSet() {
    if (m_exportType == QXExportTypes::Word)
        m_exportOptions = m_wordOptions;
    else if (m_exportType == QXExportTypes::Picture)
        m_exportOptions = documentOptions("export.picture");
    else if (m_exportType == QXExportTypes::PowerPoint)
        m_exportOptions = QXOfficeExport::powerPointExportOptions(document());
    else if (m_exportType == QXExportTypes::RTF)
        m_exportOptions = rtfExportOptionsOfDocument(document());
}

// Settles the branch in order of preference: the one selected in the root panel controller, the
// one already held, the one stored in the document, the first root branch. Each step runs only if
// those before it gave nothing, apart from the selection, which replaces a held branch.
void QXExportPanelController::updateRootBranch() {
    auto chosen = m_selectRootPanelController ? m_selectRootPanelController->selectedRootBranch() : nullptr;
    if (chosen && chosen != m_branchToExport)
        m_branchToExport = chosen;
    // The "export" set holds the branch and the last type. It isn't among KeptOptionSets, so
    // changes to it don't become undo steps.
    auto& exportSet = documentOptions("export");
    if (!m_branchToExport) {
        // The stored id is used only if it's a string, still names a branch and that branch is at
        // level 0. A branch deleted or moved below another since then is passed over for the first
        // root branch.
        auto stored = exportSet.find(kExport_RootBranch);
        if (stored != exportSet.end() && stored->second.isString())
            if (auto branch = document().branchForId(stored->second.stringValue()); branch && branch->level() == 0)
                m_branchToExport = branch;
    }
    if (!m_branchToExport && !document().rootBranches().empty())
        m_branchToExport = document().rootBranches().front();
    // In a document without root branches no branch is held, and the stored id stays untouched.
    if (m_branchToExport)
        exportSet[kExport_RootBranch] = m_branchToExport->uniqueId();
}

// The window is built once; the Word, PowerPoint and RTF views and the branch pop-up are made anew
// on each opening. Those views read their values from the current document's sets when they are
// made, so views from an earlier opening would show old values.
void QXExportPanelController::loadExportPanel() {
    if (m_exportPanel) {
        m_exportOptionsViews[QXExportTypes::Word] = makeWordOptionsView();
        m_exportOptionsViews[QXExportTypes::PowerPoint] = makePowerPointOptionsView();
        m_exportOptionsViews[QXExportTypes::RTF] = makeRTFOptionsView();
    } else {
        m_exportPanel = std::make_shared<platform::Panel>(Rect{{0, 0}, SheetSize}, platform::Window::Titled);
        m_exportPanel->setTitle(platform::localizedString("Export"));
        auto content = std::make_shared<platform::View>(Rect{{0, 0}, SheetSize});
        m_exportPanel->setContentView(content);
        // All controls of the panel send their actions to the content view, where the handlers are
        // registered by action name. An action without a handler of the same name there would do
        // nothing useful, so the two strings must match.
        auto target = std::static_pointer_cast<platform::Responder>(content);

        // The type buttons, a radio matrix of one row.
        auto prototype = std::make_shared<platform::ButtonCell>();
        prototype->setButtonType(platform::ButtonType::PushOnPushOff);
        const auto& types = QXExportTypes::sheetTypes();
        m_toolMatrix = std::make_shared<platform::Matrix>(Rect{20, 420, 520, 40}, platform::MatrixMode::Radio,
                                                          prototype, 1, int64_t(types.size()));
        m_toolMatrix->setIntercellSpacing({4, 0});
        // The cells and the gaps of 4 between them fill the matrix exactly. With 5 types each cell
        // is (520 - 16) / 5 = 100.8 wide: 5 cells make 504, and 4 gaps add the remaining 16.
        m_toolMatrix->setCellSize({(520 - 4 * double(types.size() - 1)) / double(types.size()), 40});
        for (size_t i = 0; i < types.size(); ++i) {
            auto cell = m_toolMatrix->cellAtRowColumn(0, int64_t(i));
            if (auto* button = dynamic_cast<platform::ButtonCell*>(cell.get()))
                button->setTitle(QXExportTypes::title(types[i]));
            // The tag carries the export type, and the handlers read the tag and not the column,
            // so the buttons can be reordered freely.
            cell->setTag(types[i]);
            cell->setEnabled(true);
        }
        m_toolMatrix->setAction("toolAction:");
        m_toolMatrix->setTarget(target);
        content->setActionHandler("toolAction:", [this](auto*) {
            if (auto cell = m_toolMatrix->selectedCell())
                toolAction(int32_t(cell->tag()));
        });
        content->addSubview(m_toolMatrix);

        // Holds the option view of the current type; setupExportView swaps its content. For a type
        // without a view it stays empty.
        m_emptyBox = std::make_shared<platform::View>(Rect{{20, 82}, OptionViewSize});
        content->addSubview(m_emptyBox);

        auto rootLabel = platform::TextField::labelWithString(platform::localizedString("Branch to export:"));
        rootLabel->setFrame(Rect{20, 50, 130, 20});
        content->addSubview(rootLabel);
        m_rootBranchPopUp = std::make_shared<platform::PopUpButton>(Rect{150, 46, 390, 26});
        m_rootBranchPopUp->setAction("selectRootBranch:");
        m_rootBranchPopUp->setTarget(target);
        content->setActionHandler("selectRootBranch:", [this](auto*) {
            // The index is raised to at least 0 before the cast, because -1 for no selection would
            // become a huge unsigned number.
            setSelectedRootBranchesIndexes({uint64_t(std::max<int64_t>(0, m_rootBranchPopUp->indexOfSelectedItem()))});
        });
        content->addSubview(m_rootBranchPopUp);

        auto cancel = std::make_shared<platform::Button>(Rect{340, 10, 96, 30}, platform::localizedString("Cancel"));
        // Escape cancels the sheet, and Return below presses the export button.
        cancel->setKeyEquivalent("\x1b");
        cancel->setAction("cancelButtonClick:");
        cancel->setTarget(target);
        auto next = m_nextButton =
            std::make_shared<platform::Button>(Rect{444, 10, 96, 30}, platform::localizedString("Export..."));
        next->setKeyEquivalent("\r");
        next->setAction("nextButtonClick:");
        next->setTarget(target);
        content->setActionHandler("cancelButtonClick:", [this](auto*) { cancelButtonClick(); });
        content->setActionHandler("nextButtonClick:", [this](auto*) { nextButtonClick(); });
        content->addSubview(cancel);
        content->addSubview(next);
        // m_exportPanel is set by now, so this second call takes the first branch above and then
        // fills the pop-up. It can't recurse further.
        loadExportPanel();
        return;
    }
    // Refilled on each opening, since branches may have been added, removed or renamed in between.
    m_rootBranchPopUp->removeAllItems();
    for (const auto& branch : rootBranches())
        m_rootBranchPopUp->addItemWithTitle(withoutLineEndings(branch->title()));
    // With no branch selected the index can be negative; the first item is shown then.
    m_rootBranchPopUp->selectItemAtIndex(std::max(0, m_selectRootPanelController->selectedRootBranchesIndex()));
}

// The controls are given m_wordOptions itself, so their changes stay in the working copy until the
// export is dispatched. The exception is the custom template's path, which is read from its field
// when the sheet ends.
std::shared_ptr<platform::View> QXExportPanelController::makeWordOptionsView() {
    auto view = std::make_shared<platform::View>(Rect{{0, 0}, OptionViewSize});
    auto& options = m_wordOptions;
    const std::pair<const char*, const char*> left[] = {{"Table of contents", kWordExport_ExportTableOfContents},
                                                        {"Title page", kWordExport_ExportTitlePage},
                                                        {"Bibliography", kWordExport_ExportBibliography},
                                                        {"Map picture", kWordExport_ExportMapView},
                                                        {"Text notes", kWordExport_ExportTextNotes},
                                                        {"Branch pictures", kWordExport_ExportBranchPictures},
                                                        {"Branch comments", kWordExport_ExportBranchComment},
                                                        {"Floating comments", kWordExport_ExportBranchFloatingComment},
                                                        {"Floating pictures", kWordExport_ExportBranchFloatingPicture},
                                                        {"Connections", kWordExport_ExportBranchConnections},
                                                        {"Names of objects", kWordExport_DisplayNameOfObjects}};
    // The eleven rows are 22 apart, so the last one lies at 300 - 10 * 22 = 80, above the
    // numbering row at 46. Another row would come at 58 and run into it.
    double y = 300;
    for (const auto& [title, key] : left) {
        QXExportViewController::optionCheckBox(*view, Rect{0, y, 200, 20}, title, options, key);
        y -= 22;
    }
    const std::pair<const char*, const char*> right[] = {
        {"Icons", kWordExport_ExportIcons},
        {"Dates", kWordExport_ExportDates},
        {"Completion", kWordExport_ExportCompletion},
        {"Priority", kWordExport_ExportPriority},
        {"Resources", kWordExport_ExportResources},
        {"Text documents as links", kWordExport_ExportAttachedTextDocumentAsHyperlink},
        {"Buttons as links", kWordExport_ExportAttachedButtonAsHyperlink},
        {"Hyperlinks", kWordExport_ExportAttachedHyperlink},
        {"Flash files as links", kWordExport_ExportAttachedFlashAsHyperlink},
        {"Videos as links", kWordExport_ExportAttachedVideoAsHyperlink},
        {"Sounds as links", kWordExport_ExportAttachedSoundAsHyperlink}};
    // The second column starts again at the top and also has eleven rows, ending level with the
    // first.
    y = 300;
    for (const auto& [title, key] : right) {
        QXExportViewController::optionCheckBox(*view, Rect{210, y, 200, 20}, title, options, key);
        y -= 22;
    }
    auto label = [&](const char* text, Rect frame) {
        auto field = platform::TextField::labelWithString(platform::localizedString(text));
        field->setFrame(frame);
        view->addSubview(field);
        return field;
    };
    label("Numbering:", Rect{0, 50, 90, 20});
    QXExportViewController::optionPopUp(*view, Rect{90, 46, 110, 26},
                                        {"None", "1", "1.1", "1.1.1", "1.1.1.1", "1.1.1.1.1"}, options,
                                        kWordExport_NumberingUntil);
    // The style's label as wide as its text, the pop-up filling the rest of the row.
    auto style = label("Bibliography style:", Rect{210, 50, 130, 20});
    // The pop-up starts where the label ends and always reaches the right edge: a label 110 wide
    // puts it at 320 with a width of 200, which ends at 520.
    const double styleLabelWidth = style->fittingWidth(130);
    style->setFrameSize({styleLabelWidth, 20});
    QXExportViewController::optionPopUp(*view, Rect{210 + styleLabelWidth, 46, 310 - styleLabelWidth, 26},
                                        wordBibliographyStyleNames(), options, kWordExport_ExportBibliographyTheme, -1);
    label("Pictures:", Rect{420, 300, 100, 20});
    QXExportViewController::optionPopUp(*view, Rect{420, 272, 100, 26}, {"Leave out", "As links", "Inside"}, options,
                                        kWordExport_ExportAttachedPictureType);
    label("Template:", Rect{0, 14, 90, 20});
    m_wordTemplatePopUp = std::make_shared<platform::PopUpButton>(Rect{90, 10, 130, 26});
    const auto& templates = wordExportTemplates();
    // The handler below uses an item's position as the index into the template list, so the items
    // have to keep the order of that list.
    for (const auto& record : templates)
        if (record.isDictionary())
            m_wordTemplatePopUp->addItemWithTitle(exportTemplate_TemplateName(record.dictionaryValue()));
    // A stored file name that isn't in the list leaves the pop-up without a selection. The handler
    // ignores index -1, so the stored name survives until a listed template is picked.
    const uint64_t selected = indexOfExportTemplateByFileName(templates, wordExportOption_TemplateFile(options));
    m_wordTemplatePopUp->selectItemAtIndex(selected == ExportTemplateNotFound ? -1 : int64_t(selected));
    m_wordTemplatePopUp->setAction("wordTemplate:");
    m_wordTemplatePopUp->setTarget(std::static_pointer_cast<platform::Responder>(view));
    // The choice is written as soon as it's made, because fileExtensionForExportType reads the
    // template from m_wordOptions. PowerPoint's template is read from its pop-up only when the
    // sheet ends.
    view->setActionHandler("wordTemplate:", [this](auto*) {
        const int64_t index = m_wordTemplatePopUp->indexOfSelectedItem();
        const auto& list = wordExportTemplates();
        if (index >= 0 && index < int64_t(list.size()) && list[size_t(index)].isDictionary())
            m_wordOptions[kWordExport_TemplateFile] = exportTemplate_FileName(list[size_t(index)].dictionaryValue());
    });
    view->addSubview(m_wordTemplatePopUp);
    // Kept in a member because three other places ask for its state: the enabling of the field,
    // the check before the sheet closes and the choice of the file extension.
    m_wordUseCustomTemplateButton =
        QXExportViewController::optionCheckBox(*view, Rect{230, 14, 80, 20}, "Custom:", options,
                                               kWordExport_UseCustomTemplate, [this] { useCustomWordTemplateClick(); });
    m_wordCustomTemplateField = platform::TextField::textFieldWithString(wordExportOption_CustomTemplateFile(options));
    m_wordCustomTemplateField->setFrame(Rect{310, 12, 150, 22});
    view->addSubview(m_wordCustomTemplateField);
    m_wordOpenCustomTemplateButton =
        std::make_shared<platform::Button>(Rect{464, 8, 56, 28}, platform::localizedString("Choose..."));
    m_wordOpenCustomTemplateButton->setAction("customWordTemplateOpen:");
    m_wordOpenCustomTemplateButton->setTarget(std::static_pointer_cast<platform::Responder>(view));
    view->setActionHandler("customWordTemplateOpen:", [this](auto*) { customWordTemplateOpen(); });
    view->addSubview(m_wordOpenCustomTemplateButton);
    // Runs after the three controls have their titles and starting frames, as it measures the
    // titles and keeps the field's height.
    fitTemplateRow(*m_wordUseCustomTemplateButton, *m_wordCustomTemplateField, *m_wordOpenCustomTemplateButton);
    // Brings the field and the button in line with the stored state of the box; later clicks do it
    // through the box's callback.
    useCustomWordTemplateClick();
    return view;
}

// The check boxes get the document's own PowerPoint set. Changes may therefore reach the document
// before the sheet ends, which is why cancelling also records an undo step.
std::shared_ptr<platform::View> QXExportPanelController::makePowerPointOptionsView() {
    auto view = std::make_shared<platform::View>(Rect{{0, 0}, OptionViewSize});
    auto& options = QXOfficeExport::powerPointExportOptions(document());
    const std::pair<const char*, const char*> boxes[] = {
        {"Map picture", kPowerPointExport_ExportMapView},
        {"Empty slides", kPowerPointExport_InsertEmptySlides},
        {"Text notes", kPowerPointExport_ExportTextNotes},
        {"Floating pictures", kPowerPointExportOption_ExportFloatingPictures},
        {"Floating comments", kPowerPointExportOption_ExportFloatingComments},
        {"Branch comments", kPowerPointExportOption_ExportComments},
        {"Connections as links", kPowerPointExportOption_ExportBranchConnectionsAsHyperlink},
        {"Numbering", kPowerPointExport_ExportNumbering},
        {"Text files", kPowerPointExportOption_IncludeTextFiles},
        {"Hyperlinks", kPowerPointExportOption_IncludeHyperlinks},
        {"Flash files", kPowerPointExportOption_IncludeFlashFiles},
        {"Sound files", kPowerPointExportOption_IncludeSoundFiles}};
    // Two columns of six boxes, 24 apart. Boxes 0 to 5 go from 300 down to 180 at x 0; after box 5
    // the height returns to 300, so boxes 6 to 11 start the column at x 260 level with the first.
    double y = 300;
    for (size_t i = 0; i < std::size(boxes); ++i) {
        auto box = QXExportViewController::optionCheckBox(*view, Rect{i < 6 ? 0.0 : 260.0, y, 240, 20}, boxes[i].first,
                                                          options, boxes[i].second);
        // The first entry has to stay the map picture: its box is remembered here by position for
        // setupMapPictureOptions.
        if (i == 0)
            m_powerPointMapImageButton = box;
        y = i == 5 ? 300 : y - 24;
    }
    auto label = platform::TextField::labelWithString(platform::localizedString("Template:"));
    label->setFrame(Rect{0, 14, 90, 20});
    view->addSubview(label);
    m_powerPointTemplatePopUp = std::make_shared<platform::PopUpButton>(Rect{90, 10, 130, 26});
    const auto& templates = powerPointExportTemplates();
    for (const auto& record : templates)
        if (record.isDictionary())
            m_powerPointTemplatePopUp->addItemWithTitle(exportTemplate_TemplateName(record.dictionaryValue()));
    const uint64_t selected = indexOfExportTemplateByFileName(templates, powerPointExportOption_TemplateFile(options));
    // Unlike in the Word pane, an unknown file name selects the first template. The pop-up has no
    // action; didEndExportOptionsSheet reads its selection.
    m_powerPointTemplatePopUp->selectItemAtIndex(selected == ExportTemplateNotFound ? 0 : int64_t(selected));
    view->addSubview(m_powerPointTemplatePopUp);
    m_powerPointUseCustomTemplateButton = QXExportViewController::optionCheckBox(
        *view, Rect{230, 14, 80, 20}, "Custom:", options, kPowerPointExport_UseCustomTemplate,
        [this] { useCustomPowerPointTemplateClick(); });
    m_powerPointCustomTemplateField =
        platform::TextField::textFieldWithString(powerPointExportOption_CustomTemplateFile(options));
    m_powerPointCustomTemplateField->setFrame(Rect{310, 12, 150, 22});
    view->addSubview(m_powerPointCustomTemplateField);
    m_powerPointOpenCustomTemplateButton =
        std::make_shared<platform::Button>(Rect{464, 8, 56, 28}, platform::localizedString("Choose..."));
    m_powerPointOpenCustomTemplateButton->setAction("customPowerPointTemplateOpen:");
    m_powerPointOpenCustomTemplateButton->setTarget(std::static_pointer_cast<platform::Responder>(view));
    view->setActionHandler("customPowerPointTemplateOpen:", [this](auto*) { customPowerPointTemplateOpen(); });
    view->addSubview(m_powerPointOpenCustomTemplateButton);
    fitTemplateRow(*m_powerPointUseCustomTemplateButton, *m_powerPointCustomTemplateField, *m_powerPointOpenCustomTemplateButton);
    // Needs the box, the field and the button made above, since it sets the last two by the state
    // of the first.
    useCustomPowerPointTemplateClick();
    return view;
}

// Like the PowerPoint pane, it works on the document's set directly; the sheet's end only copies
// that set into m_exportOptions.
std::shared_ptr<platform::View> QXExportPanelController::makeRTFOptionsView() {
    auto view = std::make_shared<platform::View>(Rect{{0, 0}, OptionViewSize});
    auto& options = rtfExportOptionsOfDocument(document());
    const std::pair<const char*, const char*> boxes[] = {{"Map picture", kRTFExport_ExportMapView},
                                                         {"Text notes", kRTFExport_ExportTextNotes},
                                                         {"Branch pictures", kRTFExport_ExportBranchPictures},
                                                         {"Connections", kRTFExport_ExportBranchConnections},
                                                         {"Branch comments", kRTFExport_ExportComments},
                                                         {"Floating pictures", kRTFExport_ExportFloatingPictures},
                                                         {"Floating comments", kRTFExport_ExportFloatingComments},
                                                         {"Hyperlinks", kRTFExport_IncludeHyperlinks},
                                                         {"Text files", kRTFExport_IncludeTextFiles},
                                                         {"Video files", kRTFExport_IncludeVideoFiles},
                                                         {"Sound files", kRTFExport_IncludeSoundFiles},
                                                         {"Flash files", kRTFExport_IncludeFlashFiles}};
    // Here the first column takes seven boxes, ending at 300 - 6 * 24 = 156, and the second takes
    // the remaining five, ending at 204. Both stay clear of the numbering row at 80.
    double y = 300;
    for (size_t i = 0; i < std::size(boxes); ++i) {
        auto box = QXExportViewController::optionCheckBox(*view, Rect{i < 7 ? 0.0 : 260.0, y, 240, 20}, boxes[i].first,
                                                          options, boxes[i].second);
        // Remembered by position, so the map picture has to remain the first entry.
        if (i == 0)
            m_rtfMapImageButton = box;
        y = i == 6 ? 300 : y - 24;
    }
    auto label = [&](const char* text, Rect frame) {
        auto field = platform::TextField::labelWithString(platform::localizedString(text));
        field->setFrame(frame);
        view->addSubview(field);
        return field;
    };
    label("Numbering:", Rect{0, 84, 100, 20});
    QXExportViewController::optionPopUp(*view, Rect{100, 80, 120, 26},
                                        {"None", "1", "1.1", "1.1.1", "1.1.1.1", "1.1.1.1.1"}, options,
                                        kRTFExport_NumberingUntil);
    auto pictures = label("Attached pictures:", Rect{260, 84, 130, 20});
    // The label and the pop-up share the 260 points from x 260 to the right edge: a label 115 wide
    // leaves 145 for the pop-up.
    const double picturesLabelWidth = pictures->fittingWidth(130);
    pictures->setFrameSize({picturesLabelWidth, 20});
    QXExportViewController::optionPopUp(*view, Rect{260 + picturesLabelWidth, 80, 260 - picturesLabelWidth, 26},
                                        {"Leave out", "As links", "Inside"}, options, kRTFExport_PictureExportMethod);
    label("Format:", Rect{0, 48, 100, 20});
    QXExportViewController::optionPopUp(*view, Rect{100, 44, 220, 26}, {"RTFD package", "RTF with pictures"}, options,
                                        RTFExportOutputFormatKey);
    return view;
}

// Sets the map picture options afresh on each opening, whatever was stored: on for RTF when the
// layout has a map, off for PowerPoint. In an outline or Gantt layout both are off and their boxes
// are disabled. It runs before the snapshot, so these values don't count as the user's changes.
void QXExportPanelController::setupMapPictureOptions() {
    const int layout = m_parentWindowController->documentLayout();
    const bool noMap = layout == QXLayoutOutline || layout == QXLayoutGantt;
    auto& rtf = rtfExportOptionsOfDocument(document());
    auto& powerPoint = QXOfficeExport::powerPointExportOptions(document());
    // The options are written along with the boxes, so that what is exported agrees with what the
    // sheet shows even if no box is clicked.
    rtf[kRTFExport_ExportMapView] = !noMap;
    powerPoint[kPowerPointExport_ExportMapView] = false;
    for (const auto& box : {m_rtfMapImageButton, m_powerPointMapImageButton}) {
        if (!box)
            continue;
        // Only the RTF box can be turned on here; the PowerPoint box starts off but stays
        // available to the user when there is a map.
        box->setState(box == m_rtfMapImageButton && !noMap ? platform::ControlStateValue::On
                                                           : platform::ControlStateValue::Off);
        box->setEnabled(!noMap);
    }
}

// Builds a pane on first request and returns the kept view afterwards. The slots of Word,
// PowerPoint and RTF are filled by loadExportPanel, so panes are built here for HTML and pictures.
// A type with no pane gives null, which setupExportView shows as an empty box.
std::shared_ptr<platform::View> QXExportPanelController::exportOptionViewForType(int32_t type) {
    if (type < 0 || type >= QXExportTypes::Count)
        return nullptr;
    if (!m_exportOptionsViews[size_t(type)]) {
        std::unique_ptr<QXExportViewController> pane;
        // A registered maker comes before the built-in picture pane; an empty maker counts as
        // none.
        if (auto maker = paneMakers().find(type); maker != paneMakers().end() && maker->second) {
            const std::string set = type == QXExportTypes::HTML ? "export.html" : "export.picture";
            if (type == QXExportTypes::HTML)
                QXExportRun::htmlExportOptionsOfDocument(document());
            pane = maker->second(*m_parentWindowController, documentOptions(set));
        } else if (type == QXExportTypes::Picture) {
            pane = std::make_unique<QXPictureExportViewController>(documentOptions("export.picture"), "PictureExport",
                                                                   type, m_parentWindowController);
        }
        if (!pane)
            return nullptr;
        // A maker may return a pane whose view is loaded already; loading is needed only if there
        // is none yet.
        if (!pane->exportView())
            pane->loadView();
        pane->setBranchToExport(m_branchToExport.get());
        // The view is taken before the pane is moved into its member. The pane is kept as well
        // because it's still needed later: for the picture options when the sheet ends, and for
        // the HTML page generator in performRun.
        m_exportOptionsViews[size_t(type)] = pane->exportView();
        (type == QXExportTypes::HTML ? m_htmlViewController : m_pictureViewController) = std::move(pane);
    }
    return m_exportOptionsViews[size_t(type)];
}

// Replaces whatever the box shows by the given view; null just empties it.
void QXExportPanelController::setupExportView(const std::shared_ptr<platform::View>& view) {
    if (!m_emptyBox)
        return;
    // A view already in place is left there, so choosing the same type twice doesn't take it out
    // and put it back.
    for (const auto& subview : m_emptyBox->subviews())
        if (subview == view)
            return;
    // Works on a copy of the list, because each removal changes the box's own list while the loop
    // runs.
    auto subviews = m_emptyBox->subviews();
    for (const auto& subview : subviews)
        subview->removeFromSuperview();
    if (view) {
        view->setFrameOrigin({0, 0});
        m_emptyBox->addSubview(view);
    }
}

// Brings the type, the selected button, the visible pane and the working options in line, so a
// change of type should go through here while the sheet is open.
void QXExportPanelController::toolAction(int32_t type) {
    m_exportType = type;
    if (m_toolMatrix)
        m_toolMatrix->selectCellWithTag(type);
    setupExportView(exportOptionViewForType(type));
    chooseCurrentOptionSet();
}

// The path field and its button can be used only while the custom box is on. The path itself isn't
// cleared, so switching the box off and on again brings it back.
void QXExportPanelController::useCustomWordTemplateClick() {
    const bool on =
        m_wordUseCustomTemplateButton && m_wordUseCustomTemplateButton->state() == platform::ControlStateValue::On;
    if (m_wordCustomTemplateField)
        m_wordCustomTemplateField->setEnabled(on);
    if (m_wordOpenCustomTemplateButton)
        m_wordOpenCustomTemplateButton->setEnabled(on);
}

// The same rule as for Word. The checks for null allow a call before the pane has been made.
void QXExportPanelController::useCustomPowerPointTemplateClick() {
    const bool on = m_powerPointUseCustomTemplateButton &&
                    m_powerPointUseCustomTemplateButton->state() == platform::ControlStateValue::On;
    if (m_powerPointCustomTemplateField)
        m_powerPointCustomTemplateField->setEnabled(on);
    if (m_powerPointOpenCustomTemplateButton)
        m_powerPointOpenCustomTemplateButton->setEnabled(on);
}

// Puts the chosen path only into the field. The option takes it over when the sheet ends, so a
// path typed by hand is handled in the same way.
void QXExportPanelController::customWordTemplateOpen() {
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowedFileTypes({"dotx", "dotm"});
    if (panel->runModal() == platform::ModalResponseOK && !panel->URLs().empty())
        m_wordCustomTemplateField->setStringValue(panel->URLs().front());
}

// Here the path is also written into the document's set at once; didEndExportOptionsSheet writes
// the field's text again, which covers a path typed by hand.
void QXExportPanelController::customPowerPointTemplateOpen() {
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowedFileTypes({"potx"});
    if (panel->runModal() == platform::ModalResponseOK && !panel->URLs().empty()) {
        m_powerPointCustomTemplateField->setStringValue(panel->URLs().front());
        QXOfficeExport::powerPointExportOptions(document())[kPowerPointExport_CustomTemplateFile] =
            panel->URLs().front();
    }
}

// Checks the custom template before the sheet closes. On an error it returns with the sheet still
// open, so the user can correct the path without losing the other settings.
void QXExportPanelController::nextButtonClick() {
    // The selected button has the last word on the type; without a selection the current type
    // stays.
    if (auto cell = m_toolMatrix ? m_toolMatrix->selectedCell() : nullptr)
        m_exportType = int32_t(cell->tag());
    auto missingTemplate = [](const std::shared_ptr<platform::Button>& use,
                              const std::shared_ptr<platform::TextField>& field) {
        // With an error code the file check returns false for a path it can't examine and doesn't
        // throw. An empty path fails as well and gets its own message below.
        std::error_code code;
        return use && use->state() == platform::ControlStateValue::On &&
               !fs::is_regular_file(field->stringValue(), code);
    };
    // Only the template of the chosen type is checked, so a bad Word path doesn't stop a
    // PowerPoint export.
    if (m_exportType == QXExportTypes::PowerPoint &&
        missingTemplate(m_powerPointUseCustomTemplateButton, m_powerPointCustomTemplateField)) {
        const std::string path = m_powerPointCustomTemplateField->stringValue();
        runAlert(platform::localizedString("PowerPoint Export"),
                 path.empty() ? platform::localizedString("PowerPoint template file was not specified")
                              : formatted("Failed to open PowerPoint template file %@", path),
                 {platform::localizedString("Close")});
        return;
    }
    if (m_exportType == QXExportTypes::Word &&
        missingTemplate(m_wordUseCustomTemplateButton, m_wordCustomTemplateField)) {
        const std::string path = m_wordCustomTemplateField->stringValue();
        runAlert(platform::localizedString("Word Export"),
                 path.empty() ? platform::localizedString("Word template file was not specified")
                              : formatted("Failed to open Word template file %@", path),
                 {platform::localizedString("Close")});
        return;
    }
    // The value 1 is what didEndExportOptionsSheet takes as the go-ahead; any other code counts as
    // cancelled.
    m_parentWindowController->window()->endSheet(*m_exportPanel, 1);
}

void QXExportPanelController::cancelButtonClick() {
    m_parentWindowController->window()->endSheet(*m_exportPanel, 0);
}

// Gathers the options of the chosen type and goes on to the save panel. Values held only by
// controls, such as template paths and the PowerPoint template, are read here, so this has to
// happen before the run.
void QXExportPanelController::didEndExportOptionsSheet(int64_t returnCode) {
    m_exportPanel->orderOut();
    m_exportOptions.clear();
    // Stored before the type is reset to -1 below, and on cancelling too, so the next opening
    // shows the type last looked at.
    documentOptions("export")[ExportLastViewKey] = int64_t(m_exportType);
    // Some panes change the document's sets directly, so even a cancelled sheet can leave changes;
    // they become one undo step. Releasing m_exporting here allows the next export to start.
    if (returnCode != 1) {
        recordOptionSetsChange();
        m_exporting = false;
        m_exportType = -1;
        return;
    }
    // The picture pane holds its own options; they go both to the run and back into the document.
    if (m_exportType == QXExportTypes::Picture && m_pictureViewController) {
        m_exportOptions = m_pictureViewController->exportOptions();
        documentOptions("export.picture") = m_exportOptions;
    } else if (m_exportType == QXExportTypes::PowerPoint) {
        auto& options = QXOfficeExport::powerPointExportOptions(document());
        const int64_t index = m_powerPointTemplatePopUp ? m_powerPointTemplatePopUp->indexOfSelectedItem() : 0;
        const auto& list = powerPointExportTemplates();
        // Without a valid selection the template stored earlier stays in the set.
        if (index >= 0 && index < int64_t(list.size()) && list[size_t(index)].isDictionary())
            options[kPowerPointExport_TemplateFile] = exportTemplate_FileName(list[size_t(index)].dictionaryValue());
        options[kPowerPointExport_CustomTemplateFile] = m_powerPointCustomTemplateField->stringValue();
        if (m_branchToExport)
            options[kExport_RootBranch] = m_branchToExport->uniqueId();
        // Copied last, so that the template, the custom path and the branch id set above are
        // included.
        m_exportOptions = options;
    } else if (m_exportType == QXExportTypes::Word) {
        // The branch id goes only into m_exportOptions, after the copy. m_wordOptions, which
        // dispatch stores in the document, takes over the custom path but not the branch.
        m_wordOptions[kWordExport_CustomTemplateFile] = m_wordCustomTemplateField->stringValue();
        m_exportOptions = m_wordOptions;
        if (m_branchToExport)
            m_exportOptions[kExport_RootBranch] = m_branchToExport->uniqueId();
    } else if (m_exportType == QXExportTypes::RTF) {
        m_exportOptions = rtfExportOptionsOfDocument(document());
    }
    // m_exporting stays true through the save panel; from here on runSavePanel and dispatch are
    // responsible for releasing it.
    runSavePanel(false);
}

// Asks for the target file and settles the final type. In a quick export the type can come from
// the pop-up or from the extension typed; after the sheet it's already fixed.
void QXExportPanelController::runSavePanel(bool quick) {
    auto panel = std::make_shared<platform::SavePanel>();
    const std::string extension = fileExtensionForExportType(m_exportType);
    // The current type's extension comes first. A quick export adds those of the other allowed
    // types, skipping empty ones and ones already listed, as types can share an extension.
    std::vector<std::string> types{extension};
    if (quick)
        for (int32_t type = 0; type < QXExportTypes::Count; ++type)
            if (isAllowedExportType(type))
                if (auto other = fileExtensionForExportType(type);
                    !other.empty() && std::find(types.begin(), types.end(), other) == types.end())
                    types.push_back(other);
    panel->setAllowedFileTypes(types);
    const std::string title = m_branchToExport ? withoutLineEndings(m_branchToExport->title()) : "";
    // After the sheet a branch called "Plan" with the extension "docx" is offered as "Plan.docx".
    // In a quick export the name stays "Plan", since the type may still change. Without a branch
    // the title part is empty.
    panel->setNameFieldStringValue(quick || extension.empty() ? title : title + "." + extension);
    // The direct exports' folder: the last one exported to, else the document's.
    const std::string folder = m_parentWindowController
                                   ? m_parentWindowController->saveFolder(LastExportFolderKey, true)
                                   : platform::UserDefaults::standardUserDefaults().stringForKey(LastExportFolderKey);
    if (!folder.empty())
        panel->setDirectoryURL(folder);
    // The quick export's type pop-up: every allowed type, the current one chosen.
    std::vector<int32_t> choiceTypes;
    // Each choice is identified by its type number as text. choiceTypes keeps the numbers offered,
    // so the answer can be matched without parsing it.
    if (quick) {
        platform::SavePanel::Choice choice{
            "type", platform::localizedString("Export to:"), {}, std::to_string(m_exportType)};
        for (int32_t type = 0; type < QXExportTypes::Count; ++type)
            if (isAllowedExportType(type)) {
                choiceTypes.push_back(type);
                choice.options.emplace_back(std::to_string(type),
                                            platform::localizedString(QXExportTypes::title(type)));
            }
        panel->addChoice(std::move(choice));
    }
    m_quickExportPanel = panel;
    // Comes round again only if the user declines to replace an existing site folder; the same
    // panel is then shown with what was entered.
    for (;;) {
        // Read anew on each round, so that a choice made in an earlier round isn't taken for a new
        // one.
        const std::string initialChoice = panel->selectedChoice("type");
        const int64_t code = panel->runModal();
        if (code != platform::ModalResponseOK) {
            // Cancelling here ends the export as a whole. Changes made on the sheet are still
            // recorded for undo. The type is reset only after the sheet, as a quick export resets
            // it when it starts.
            recordOptionSetsChange();
            m_quickExportPanel.reset();
            m_exporting = false;
            if (!quick)
                m_exportType = -1;
            return;
        }
        const std::string chosen = panel->selectedChoice("type");
        const auto chosenType = std::find_if(choiceTypes.begin(), choiceTypes.end(),
                                             [&](int32_t type) { return std::to_string(type) == chosen; });
        // A changed pop-up wins over the extension typed. If it's unchanged, the user may have
        // named the type by the extension, which the other branch looks at.
        if (quick && chosen != initialChoice && chosenType != choiceTypes.end()) {
            // A type chosen in the pop-up is the type; the name takes its extension.
            quickExportTypeChange(*chosenType);
            const std::string extension = fileExtensionForExportType(m_exportType);
            const std::string given = QXExportTypes::lowercaseExtension(panel->URL());
            if (!extension.empty() && given != extension) {
                // Another type's extension is replaced, any other kept as part of the name.
                const bool ofAType = std::find(types.begin(), types.end(), given) != types.end();
                // When Word with "docx" is chosen, "Plan.v2" becomes "Plan.v2.docx", because "v2"
                // belongs to no type. Had the name ended in another listed type's extension, that
                // ending would have been exchanged for "docx".
                fs::path path = panel->URL();
                panel->setAllowedFileTypes({extension});
                panel->setURL(ofAType ? path.replace_extension(extension).string() : path.string() + "." + extension);
            }
        } else if (quick) {
            // Otherwise the extension given chooses the type; the current type keeps an extension it shares.
            const std::string chosen = QXExportTypes::lowercaseExtension(panel->URL());
            // The first allowed type in numeric order with this extension is taken. If none
            // matches, as with a name without an extension, the current type stays.
            if (chosen != fileExtensionForExportType(m_exportType))
                for (int32_t type = 0; type < QXExportTypes::Count; ++type)
                    if (isAllowedExportType(type) && fileExtensionForExportType(type) == chosen) {
                        quickExportTypeChange(type);
                        break;
                    }
        }
        // An HTML export writes a site folder whose path is derived from the chosen one, so an
        // existing folder has to be asked about separately.
        if (m_exportType != QXExportTypes::HTML || confirmSiteReplacement(panel->URL()))
            break;
    }
    m_quickExportPanel.reset();
    dispatch(panel->URL());
}

// Returns true if the export may go on: no such folder exists, or the user agreed to replace it.
// On agreement the old folder is removed here, before the export has begun.
bool QXExportPanelController::confirmSiteReplacement(const std::string& path) {
    const fs::path folder = QXExportRun::siteFolderForPath(path);
    std::error_code code;
    // The status is taken of the path itself without following a symbolic link. A link to a folder
    // therefore isn't a directory here, so nothing is asked or removed.
    if (!fs::is_directory(fs::symlink_status(folder, code)))
        return true;
    const int64_t answer = runAlert(
        formatted("%@ already exists. Do you want to replace it?", folder.filename().string()),
        platform::localizedString("A file or folder with the same name already exists. Replacing it will overwrite its "
                                  "current contents."),
        {platform::localizedString("Replace"), platform::localizedString("Cancel")});
    // Position 0 is the Replace button; any other answer leaves the folder alone and returns to
    // the save panel.
    if (answer != 0)
        return false;
    fs::remove_all(folder, code);
    return true;
}

// The options have to follow the type, or the run would get the set of the type chosen before. A
// type not allowed in the document is ignored.
void QXExportPanelController::quickExportTypeChange(int32_t type) {
    if (!isAllowedExportType(type))
        return;
    m_exportType = type;
    chooseCurrentOptionSet();
}

// Starts the run for the chosen path, then stores the options and ends the export's state. All
// types but Word have finished running when the switch is left; the Word run has only been
// scheduled.
void QXExportPanelController::dispatch(const std::string& path) {
    platform::UserDefaults::standardUserDefaults().setObjectForKey(fs::path(path).parent_path().string(),
                                                                   LastExportFolderKey);
    const int32_t type = m_exportType;
    switch (type) {
    case QXExportTypes::Word:
        // On the next turn of the run loop, after the save panel has gone; the sheet is exporting until then.
        platform::RunLoop::main().performAfterDelay(
            this,
            [this, path] {
                // Releases m_exporting when the block is left, even if the run throws; otherwise
                // no further export could be started.
                struct Done {
                    bool& exporting;
                    ~Done() { exporting = false; }
                } done{m_exporting};
                // The type is named outright because m_exportType may have been reset to -1 by the
                // time this runs.
                performRun(QXExportTypes::Word, path, true);
            },
            0);
        break;
    // These types can carry attached resources, so performRun asks for a folder to extract them
    // to; the group below runs without that question.
    case QXExportTypes::PowerPoint:
    case QXExportTypes::RTF:
    case QXExportTypes::HTML:
        performRun(type, path, true);
        break;
    case QXExportTypes::Picture:
    case QXExportTypes::ProjectXML:
    case QXExportTypes::IntermediateXML:
    case QXExportTypes::OPML:
        performRun(type, path, false);
        break;
    default:
        break;
    }
    // Both sets are written back before recordOptionSetsChange compares the document with the
    // snapshot. Stored any later, the changes would be missing from the undo step.
    if (type == QXExportTypes::Picture)
        documentOptions("export.picture") = m_exportOptions;
    if (type == QXExportTypes::Word)
        documentOptions("export.word") = m_wordOptions;
    recordOptionSetsChange();
    // While the Word run waits, the flag keeps a new export from replacing the options, branch and
    // window it's going to read.
    m_exporting = type == QXExportTypes::Word;
    if (!m_quick)
        m_exportType = -1;
}

// Packs the current choices into a request and runs it. The check at the start matters most for
// the Word run, which comes a turn later, when the document may no longer be there.
void QXExportPanelController::performRun(int32_t type, const std::string& path, bool askResources) {
    if (!m_parentWindowController || !m_parentWindowController->documentNode())
        return;
    QXExportRun::Request request;
    request.type = type;
    request.path = path;
    request.options = m_exportOptions;
    // An empty id stands for no branch, as in a document without root branches.
    request.branchId = m_branchToExport ? m_branchToExport->uniqueId() : std::string();
    request.layout = m_parentWindowController->documentLayout();
    request.window = &m_parentWindowController->viewsBridge();
    request.interactive = true;
    // Asked before the progress display appears. If the folder choice is cancelled, the path stays
    // empty and the run goes on.
    if (askResources)
        request.resourcesPath =
            QXConversionHost::chooseFolder("Choose folder for extracting the attached resources").value_or("");
    if (type == QXExportTypes::HTML) {
        // In a quick export the HTML pane may never have been shown; this call builds it if
        // necessary, as the page generator comes from the pane.
        exportOptionViewForType(QXExportTypes::HTML);
        if (m_htmlViewController)
            request.pageGenerator = m_htmlViewController->pageDefGenerator();
    }
    QXExportRun::Result result;
    // Only these three types show progress and can be cancelled. The others run without a
    // checkpoint.
    if (type == QXExportTypes::Word || type == QXExportTypes::PowerPoint || type == QXExportTypes::HTML) {
        const char* image = type == QXExportTypes::Word         ? "i_word"
                            : type == QXExportTypes::PowerPoint ? "i_powerpoint"
                                                                : "i_html";
        const char* title = type == QXExportTypes::Word         ? "Word Export"
                            : type == QXExportTypes::PowerPoint ? "PowerPoint Export"
                                                                : "HTML Export";
        // Lives only within this block, so the progress display is gone before finishRun shows its
        // alert.
        QXProgressSession progress(platform::localizedString(title), image, "", true);
        // The exporter calls this as it goes; false tells it to stop. It refers to the local
        // progress object, so it mustn't be called once perform has returned.
        request.checkpoint = [&progress](const std::string& label) {
            progress.setLabel(label);
            return progress.checkpoint() && !progress.isCancelled();
        };
        result = QXExportRun::perform(document(), request);
        // A run stopped by the cancel button counts as cancelled even when the exporter finished.
        if (result.succeeded && progress.isCancelled()) {
            result.succeeded = false;
            result.cancelled = true;
            result.error.failureReason = platform::localizedString("Cancelled by user");
        }
    } else {
        result = QXExportRun::perform(document(), request);
    }
    finishRun(type, result);
}

// Keeps the result and then tells the user about it: an alert with the reason on failure, the
// folder for the XML exports, or the question whether to open the file.
void QXExportPanelController::finishRun(int32_t type, const QXExportRun::Result& result) {
    m_lastResult = result;
    // For each type the failure text and the success text. An empty success text marks the types
    // that open the folder of their file and ask nothing.
    static const std::map<int32_t, std::pair<const char*, const char*>> texts = {
        {QXExportTypes::Word, {"Could not export to Word", "Word Export has completed successfully"}},
        {QXExportTypes::PowerPoint, {"Could not export to PowerPoint", "PowerPoint Export has completed successfully"}},
        {QXExportTypes::HTML, {"Could not export to HTML", "HTML Export has completed successfully"}},
        {QXExportTypes::RTF, {"RTF Export failed", "RTF Export has completed successfully"}},
        {QXExportTypes::Picture, {"Picture Export failed", "Picture Export has completed successfully"}},
        {QXExportTypes::ProjectXML, {"Failed to create the document", ""}},
        {QXExportTypes::IntermediateXML, {"Failed to create the document", ""}},
        {QXExportTypes::OPML, {"Failed to create the document", ""}},
    };
    // A type without an entry ends silently, with its result kept in m_lastResult.
    auto found = texts.find(type);
    if (found == texts.end())
        return;
    // The specific reason is preferred, and the general description stands in when there is none.
    // A late cancellation in performRun sets only the reason, so its text is the one shown.
    const std::string reason =
        result.error.failureReason.empty() ? result.error.localizedDescription() : result.error.failureReason;
    if (!result.succeeded) {
        runAlert(platform::localizedString(found->second.first), reason,
                 {platform::localizedString(type == QXExportTypes::Word || type == QXExportTypes::PowerPoint ||
                                                    type == QXExportTypes::HTML
                                                ? "OK"
                                                : "Cancel")});
        return;
    }
    std::string message = platform::localizedString("Do you want to open the exported project?");
    // Each warning goes in front of the text so far, so the last one comes first: A and then B
    // gives B, A and finally the question, separated by blank lines.
    for (const auto& warning : result.warnings)
        message = warning + "\n\n" + message;
    // Looks at the first character of the success text; an empty string has only its terminator
    // there.
    if (!*found->second.second) {
        // The XML exports show their file.
        QXReferenceOpener::openFolder(fs::path(result.writtenPath).parent_path().string());
        return;
    }
    // Opening the written file is a choice: Return answers No.
    if (runAlert(platform::localizedString(found->second.second), message,
                 {platform::localizedString("No"), platform::localizedString("Yes")}) == 1)
        QXReferenceOpener::openURL(QXReferenceOpener::fileURL(result.writtenPath));
}
