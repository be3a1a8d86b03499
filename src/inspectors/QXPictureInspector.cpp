/*
 * Edits the pictures of the current selection through named keys. The constructor ties keys to
 * lists of reference nodes and style nodes, loadInterface builds the sections once and binds their
 * controls to those keys, and inspectorView and barViews pick the sections that fit the window and
 * the pictures. selectionWillChange empties the three shared lists and selectionDidChange starts
 * them anew, so the two must run in that order. Model notifications refresh the controls, or the
 * whole view where the choice of sections may change.
 */
#include "inspectors/QXPictureInspector.h"

#include "inspectors/QXInspectorView.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"

#include <filesystem>

namespace {
using Kind = QXObjectController::Kind;
}

// Members are built in the order the class declares them, so m_uicontroller already exists when
// m_sections receives it; keep it declared first. The keys below are given the addresses of the
// list members, so they work on what the lists hold when a key is used, not on what they held
// here.
QXPictureInspector::QXPictureInspector() : m_uicontroller(*this), m_sections(*this, m_uicontroller) {
    m_pictures.reserve(20);
    setActionHandler(QXObjectController::BindingAction,
                     [this](platform::UserInterfaceItem* sender) { m_uicontroller.controlDidChange(sender); });
    setActionHandler("browseForPictureFile:", [this](auto*) { browseForPictureFile(); });
    // This key has a getter and no setter: the file is shown through it, but changed through
    // browseForPictureFile.
    addKey("pictureTargetRef", [this] {
        return mixedAttributeForObjects(
            &m_pictures,
            QXGetter<QXReferenceNode, std::string>("targetRef", [](QXReferenceNode& p) { return p.targetRef(); }));
    });
    QXAddListKey(*this, "pictureName", &m_pictures,
                 QXGetter<QXReferenceNode, std::string>("title", [](QXReferenceNode& p) { return p.title(); }),
                 QXSetter<QXReferenceNode, std::string>(
                     "setTitle:", [](QXReferenceNode& p, std::string title) { p.setTitle(title); }));
    QXAddListKey(*this, "includeInExport", &m_pictures,
                 QXGetter<QXReferenceNode, bool>("includeInExport", &QXReferenceNode::includeInExport),
                 QXSetter<QXReferenceNode, bool>("setIncludeInExport:", &QXReferenceNode::setIncludeInExport));
    // Size, proportions, opacity and line belong to the style nodes, so these keys work on
    // m_lstyles, while name and export flag work on m_pictures.
    QXAddListKey(*this, "pictureKeepAspect", &m_lstyles,
                 QXGetter<QXStyleNode, bool>("pictureKeepAspect", &QXStyleNode::pictureKeepAspect),
                 QXSetter<QXStyleNode, bool>("setPictureKeepAspect:", &QXStyleNode::setPictureKeepAspect));
    QXAddListKey(*this, "pictureSizeWidth", &m_lstyles,
                 QXGetter<QXStyleNode, float>("pictureSizeWidth", &QXStyleNode::pictureSizeWidth),
                 QXSetter<QXStyleNode, float>("setPictureSizeWidth:", &QXStyleNode::setPictureSizeWidth));
    QXAddListKey(*this, "pictureSizeHeight", &m_lstyles,
                 QXGetter<QXStyleNode, float>("pictureSizeHeight", &QXStyleNode::pictureSizeHeight),
                 QXSetter<QXStyleNode, float>("setPictureSizeHeight:", &QXStyleNode::setPictureSizeHeight));
    QXAddListKey(*this, "pictureOpacity", &m_lstyles,
                 QXGetter<QXStyleNode, float>("pictureOpacity", &QXStyleNode::pictureOpacity),
                 QXSetter<QXStyleNode, float>("setPictureOpacity:", &QXStyleNode::setPictureOpacity));
    using Color = std::optional<platform::Color>;
    // The key says connection line, but the style property behind it is the floating line; the
    // bindings in loadInterface must use the key's name.
    QXAddListKey(*this, "connectionLineColor", &m_lstyles,
                 QXGetter<QXStyleNode, Color>("floatingLineColor", &QXStyleNode::floatingLineColor),
                 QXSetter<QXStyleNode, Color>("setFloatingLineColor:",
                                              [](QXStyleNode& s, Color c) { s.setFloatingLineColor(c); }));
    QXAddListKey(*this, "connectionLineWidth", &m_lstyles,
                 QXGetter<QXStyleNode, float>("floatingLineWidth", &QXStyleNode::floatingLineWidth),
                 QXSetter<QXStyleNode, float>("setFloatingLineWidth:", &QXStyleNode::setFloatingLineWidth));
    addKey("isEditable", [] { return QXInspectorValue(true); });
}

QXPictureInspector::~QXPictureInspector() {
    m_sections.stopObserving();
}

// Marks the controller as invalidated after the sections have been told, so both stop together.
void QXPictureInspector::invalidate() {
    m_sections.invalidate();
    m_invalidatedController = true;
}

// The lists may be filled while this returns false, for instance when the selection is of
// branches. An empty picture list also rules the inspector out, which covers the cases where
// selectionDidChange returns early.
bool QXPictureInspector::isApplicable() {
    if (!selection() || selection()->isBranches() || m_pictures.empty() || !controller())
        return false;
    const int64_t type = controller()->activeInspectorType();
    return type == 0 || type == 2 || type == 100;
}

std::string QXPictureInspector::inspectorTitle() {
    return platform::localizedString("Picture");
}

bool QXPictureInspector::keepsAspect() const {
    // Pictures that differ give a marker instead of a bool, so a mixed selection counts as not
    // keeping its proportions and gets the "_size2" sections.
    auto value = mixedAttributeForObjects(
        &m_lstyles, QXGetter<QXStyleNode, bool>("pictureKeepAspect", &QXStyleNode::pictureKeepAspect));
    return value.holds<bool>() && value.boolValue();
}

// Connected to a branch, or the pictures differ in that.
bool QXPictureInspector::isConnected() const {
    // Compares the pictures by the id of their target, with an empty string for no target. Two
    // pictures on the same branch give that branch's id, so the result is true; two without a
    // target give an empty string, so it is false; one with and one without differ, so it is true.
    auto value = mixedAttributeForObjects(
        &m_pictures, QXGetter<QXReferenceNode, std::string>("floatingTargetNode", [](QXReferenceNode& p) {
            auto* target = p.floatingTargetNode();
            return target ? target->uniqueId() : std::string();
        }));
    return value.marker() == QXInspectorValue::Marker::MultipleValues ||
           (value.holds<std::string>() && !value.stringValue().empty());
}

void QXPictureInspector::loadInterface() {
    if (m_loaded)
        return;
    // Set before the sections are made, so a call that comes back here during the building returns
    // at once instead of making them twice.
    m_loaded = true;
    setLoading(true);
    auto picture = m_sections.make("_pictureViewNEW");
    m_sections.bind(*picture, "Name", "pictureName", Kind::Text);
    m_sections.bind(*picture, "Include in export", "includeInExport", Kind::Check);
    // Both size sections carry the same three controls and keys. Only one is on show at a time,
    // chosen by keepsAspect in inspectorView.
    for (const char* name : {"_size1ViewNEW", "_size2ViewNEW"}) {
        auto size = m_sections.make(name);
        m_sections.bind(*size, "Keep proportions", "pictureKeepAspect", Kind::Check);
        m_sections.bind(*size, "Width", "pictureSizeWidth", Kind::Text);
        m_sections.bind(*size, "Height", "pictureSizeHeight", Kind::Text);
    }
    auto opacity = m_sections.make("_opacityView");
    m_sections.bind(*opacity, "Opacity", "pictureOpacity", Kind::Number);
    auto line = m_sections.make("_connLineViewNEW");
    m_sections.bind(*line, "Line colour", "connectionLineColor", Kind::Color);
    m_sections.bind(*line, "Line width", "connectionLineWidth", Kind::Text);
    auto file = m_sections.make("_filePathViewNEW");
    m_sections.bind(*file, "File", "pictureTargetRef", Kind::Title);
    m_sections.button(*file, "Choose...", "browseForPictureFile:");

    auto bar = m_sections.makeBar("_barView");
    m_sections.bind(*bar, "Name", "pictureName", Kind::Text);
    for (const char* name : {"_size1BarView", "_size2BarView"}) {
        auto size = m_sections.makeBar(name);
        m_sections.bind(*size, "Width", "pictureSizeWidth", Kind::Text);
        m_sections.bind(*size, "Height", "pictureSizeHeight", Kind::Text);
    }
    m_sections.colorBar("_barViewFloat", {"connectionLineColor"});
    auto exportBar = m_sections.makeBar("_barViewExport");
    m_sections.bind(*exportBar, "Include in export", "includeInExport", Kind::Check);
    setLoading(false);
}

std::shared_ptr<platform::View> QXPictureInspector::inspectorView() {
    loadInterface();
    if (!m_containerView)
        m_containerView = std::make_shared<QXInspectorView>(platform::Rect{0, 0, 100, 100});
    // The container is reused, and which sections it needs depends on the window and the pictures,
    // so the old ones are taken out before any are added. Without this, sections from the last
    // call would stay on show.
    QXRemoveSubviews(*m_containerView);
    m_containerView->setNewLook(true);
    auto* window = controller();
    // Without a window the type is -1, which matches none of the tests below, and the container
    // comes back empty.
    const int64_t type = window ? window->activeInspectorType() : -1;
    const int layout = window ? window->documentLayout() : 0;
    const bool styleTemplate = window && window->isStyleTemplate();
    auto add = [this](const char* name) { m_containerView->addSubview(m_sections.section(name)); };
    if (type == 0 && !styleTemplate)
        add("_pictureViewNEW");
    // Layouts 3 and 7 get neither size, opacity nor line. A style template loses size and opacity
    // but can still show the line section, because isConnected is tested outside the template
    // check.
    if (type == 2 && layout != 3 && layout != 7) {
        if (!styleTemplate) {
            add(keepsAspect() ? "_size1ViewNEW" : "_size2ViewNEW");
            add("_opacityView");
        }
        if (isConnected())
            add("_connLineViewNEW");
    }
    if (type == 0) {
        // The file row needs one location shared by the pictures: a mixed value holds no integer,
        // so the row is left out.
        auto location = mixedAttributeForObjects(
            &m_pictures, QXGetter<QXReferenceNode, int32_t>("targetLocation", &QXReferenceNode::targetLocation));
        if (location.holds<int64_t>() && location.integerValue() == 1)
            add("_filePathViewNEW");
    }
    // Tiling comes last, when the set of sections is complete.
    m_containerView->tile();
    return m_containerView;
}

// Looser than isApplicable: it asks the selection directly and leaves out the inspector type, so
// the bar can show picture controls for selected branches too.
bool QXPictureInspector::isApplicableForBar() {
    return selection() && !selection()->allPictures().empty();
}

std::vector<std::shared_ptr<platform::View>> QXPictureInspector::barViews() {
    loadInterface();
    // The bar always starts with the name and one size section and ends with the export box; the
    // line colour goes between them when isConnected is true.
    std::vector<std::shared_ptr<platform::View>> views{m_sections.section("_barView"),
                                                       m_sections.section(keepsAspect() ? "_size1BarView"
                                                                                        : "_size2BarView")};
    if (isConnected())
        views.push_back(m_sections.section("_barViewFloat"));
    views.push_back(m_sections.section("_barViewExport"));
    return views;
}

void QXPictureInspector::selectionWillChange() {
    m_sections.clear(m_pictures, m_lstyles, m_dstyles);
}

void QXPictureInspector::selectionDidChange() {
    // Lists that still hold something mean that selectionWillChange was not called first.
    if (!m_pictures.empty())
        platform::assertionFailure("Invalid parameter not satisfying: [_pictures count] == 0");
    auto* window = controller();
    // Returning here leaves the lists empty, so isApplicable is false for layout 9 whatever is
    // selected.
    if (!window || !selection() || window->documentLayout() == 9)
        return;
    m_pictures = selection()->allPictures();
    if (m_pictures.empty())
        return;
    // The style lists are handed over together with the pictures, since most keys read and write
    // m_lstyles.
    m_sections.show(*window, m_pictures, m_lstyles, m_dstyles);
}

void QXPictureInspector::updateControls() {
    m_sections.reloadControls();
}

void QXPictureInspector::notifiedOfNodeDetach(QXNode* node) {
    // A picture leaving the document must not stay in the lists, so the whole selection is
    // dropped, even if other pictures in it remain. Nodes outside m_pictures are ignored.
    if (QXInspectorSections::contains(m_pictures, node))
        setSelection(nullptr);
}

void QXPictureInspector::notifiedOfPictureNodeDidChangeProperty(QXPictureNode*, const std::string& property) {
    // A new target can change the target location, and with it whether the file section is shown,
    // so refreshing the controls alone is not enough.
    if (property == "connection.targetRef")
        notifyInspectorViewUpdate();
    postUpdateControls();
}

void QXPictureInspector::notifiedOfStyleNodeDidChangeProperty(QXStyleNode*, const std::string& property) {
    // This property decides between the two size sections, so the view has to be put together
    // again.
    if (property == "picture.keepaspect")
        notifyInspectorViewUpdate();
    postUpdateControls();
}

void QXPictureInspector::browseForPictureFile() {
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes(QXInspectorSections::imageFileTypes());
    panel->setMessage(platform::localizedString("Select Picture File"));
    const std::string folder = platform::UserDefaults::standardUserDefaults().stringForKey("QXLastPictureFolder");
    bool isDirectory = false;
    // The remembered folder may have been deleted or replaced by a file since it was stored; the
    // panel then opens at its own default place.
    if (!folder.empty() && platform::FileManager::defaultManager().fileExists(folder, &isDirectory) && isDirectory)
        panel->setDirectoryURL(folder);
    // Cancelling leaves both the pictures and the remembered folder as they were.
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return;
    const std::string path = panel->URLs().front();
    // Stores the folder, not the file: for "/a/b/c.png" it keeps "/a/b".
    platform::UserDefaults::standardUserDefaults().setObjectForKey(
        platform::PropertyValue(std::filesystem::path(path).parent_path().string()), "QXLastPictureFolder");
    // Goes through setAttributeForObjects with the whole list, so one choice reaches each
    // inspected picture.
    setAttributeForObjects(m_pictures,
                           QXSetter<QXReferenceNode, std::string>(
                               "setFilePath:", [](QXReferenceNode& p, std::string file) { p.setFilePath(file); }),
                           QXInspectorValue(path));
    updateControls();
}
