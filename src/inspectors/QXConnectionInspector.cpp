#include "inspectors/QXConnectionInspector.h"

#include "canvas/QXLayoutContext.h"
#include "inspectors/QXCollectionInspector.h"
#include "inspectors/QXInspectorView.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Bundle.h"

namespace {
using Kind = QXObjectController::Kind;
}

QXConnectionInspector::QXConnectionInspector() : m_uicontroller(*this), m_sections(*this, m_uicontroller) {
    m_connections.reserve(20);
    setActionHandler(QXObjectController::BindingAction,
                     [this](platform::UserInterfaceItem* sender) { m_uicontroller.controlDidChange(sender); });
    QXAddListKey(*this, "connectionName", &m_connections,
                 QXGetter<QXReferenceNode, std::string>("title", [](QXReferenceNode& c) { return c.title(); }),
                 QXSetter<QXReferenceNode, std::string>(
                     "setTitle:", [](QXReferenceNode& c, std::string title) { c.setTitle(title); }));
    QXAddListKey(*this, "includeInExport", &m_connections,
                 QXGetter<QXReferenceNode, bool>("includeInExport", &QXReferenceNode::includeInExport),
                 QXSetter<QXReferenceNode, bool>("setIncludeInExport:", &QXReferenceNode::setIncludeInExport));
    using Color = std::optional<platform::Color>;
    auto color = [this](const char* key, const char* getter, Color (QXStyleNode::*get)() const, const char* setter,
                        void (QXStyleNode::*set)(const Color&)) {
        QXAddListKey(*this, key, &m_dstyles, QXGetter<QXStyleNode, Color>(getter, get),
                     QXSetter<QXStyleNode, Color>(setter, [set](QXStyleNode& s, Color c) { (s.*set)(c); }));
    };
    color("connectionLineColor", "connectionColor", &QXStyleNode::connectionColor, "setConnectionColor:",
          &QXStyleNode::setConnectionColor);
    color("connectionHoverColor", "connectionHoverColor", &QXStyleNode::connectionHoverColor,
          "setConnectionHoverColor:", &QXStyleNode::setConnectionHoverColor);
    QXAddListKey(*this, "connectionLineWidth", &m_dstyles,
                 QXGetter<QXStyleNode, float>("connectionLineWidth", &QXStyleNode::connectionLineWidth),
                 QXSetter<QXStyleNode, float>("setConnectionLineWidth:", &QXStyleNode::setConnectionLineWidth));
    QXAddListKey(*this, "connectionLineDash", &m_dstyles,
                 QXGetter<QXStyleNode, int32_t>("connectionLineDash", &QXStyleNode::connectionLineDash),
                 QXSetter<QXStyleNode, int32_t>("setConnectionLineDash:", &QXStyleNode::setConnectionLineDash));
    QXAddListKey(*this, "connectionLabelActive", &m_dstyles,
                 QXGetter<QXStyleNode, bool>("connectionLabelActive", &QXStyleNode::connectionLabelActive),
                 QXSetter<QXStyleNode, bool>("setConnectionLabelActive:", &QXStyleNode::setConnectionLabelActive));
    QXAddListKey(
        *this, "connectionArrowTypeStart", &m_dstyles,
        QXGetter<QXStyleNode, int32_t>("connectionArrowTypeStart", &QXStyleNode::connectionArrowTypeStart),
        QXSetter<QXStyleNode, int32_t>("setConnectionArrowTypeStart:", &QXStyleNode::setConnectionArrowTypeStart));
    QXAddListKey(*this, "connectionArrowTypeEnd", &m_dstyles,
                 QXGetter<QXStyleNode, int32_t>("connectionArrowTypeEnd", &QXStyleNode::connectionArrowTypeEnd),
                 QXSetter<QXStyleNode, int32_t>("setConnectionArrowTypeEnd:", &QXStyleNode::setConnectionArrowTypeEnd));
    addKey("isEditable", [] { return QXInspectorValue(true); });
}

QXConnectionInspector::~QXConnectionInspector() {
    m_sections.stopObserving();
}

void QXConnectionInspector::invalidate() {
    m_sections.invalidate();
    m_invalidatedController = true;
}

bool QXConnectionInspector::isApplicable() {
    if (!selection() || selection()->isBranches() || m_connections.empty() || !controller())
        return false;
    const int64_t type = controller()->activeInspectorType();
    return type == 2 || type == 100 || (type == 0 && !controller()->isStyleTemplate());
}

std::string QXConnectionInspector::inspectorTitle() {
    return platform::localizedString("Connection");
}

void QXConnectionInspector::loadInterface() {
    if (m_loaded)
        return;
    m_loaded = true;
    setLoading(true);
    // Every arrow head and dash the connection drawing knows, named after what it draws.
    auto arrows = [](platform::Control& popUp) {
        QXInspectorSections::addItems(popUp, {{"None", 0},
                                              {"Arrow", 1},
                                              {"Open Arrow", 2},
                                              {"Wide Arrow", 3},
                                              {"Dot", 4},
                                              {"Narrow Open Arrow", 5}});
    };
    auto dashes = [](platform::Control& popUp) {
        QXInspectorSections::addItems(
            popUp, {{"Solid", 0}, {"Dashed", 1}, {"Dotted", 2}, {"Dash Dot", 3}, {"Dash Dot Dot", 4}});
    };
    for (const char* name : {"_connectionView", "_connectionMapView"}) {
        auto section = m_sections.make(name);
        m_sections.bind(*section, "Name", "connectionName", Kind::Text);
        m_sections.bind(*section, "Include in export", "includeInExport", Kind::Check);
    }
    auto format = m_sections.make("_connectionFmtView");
    m_sections.bind(*format, "Line width", "connectionLineWidth", Kind::Text);
    m_sections.bind(*format, "Line colour", "connectionLineColor", Kind::Color);
    m_sections.bind(*format, "Hover colour", "connectionHoverColor", Kind::Color);
    dashes(*m_sections.bind(*format, "Dash", "connectionLineDash", Kind::Tag));
    m_sections.bind(*format, "Show label", "connectionLabelActive", Kind::Check);
    arrows(*m_sections.bind(*format, "Start", "connectionArrowTypeStart", Kind::Tag));
    arrows(*m_sections.bind(*format, "End", "connectionArrowTypeEnd", Kind::Tag));
    m_sections.colorBar("_barView", {"connectionLineColor"});
    auto exportBar = m_sections.makeBar("_barExportView");
    m_sections.bind(*exportBar, "Include in export", "includeInExport", Kind::Check);
    setLoading(false);
}

std::shared_ptr<platform::View> QXConnectionInspector::inspectorView() {
    loadInterface();
    if (!m_containerView)
        m_containerView = std::make_shared<QXInspectorView>(platform::Rect{0, 0, 100, 100});
    QXRemoveSubviews(*m_containerView);
    const int64_t type = controller() ? controller()->activeInspectorType() : -1;
    m_containerView->setNewLook(type != 100);
    if (type == 100)
        m_containerView->addSubview(m_sections.section("_connectionView"));
    else if (type == 0)
        m_containerView->addSubview(m_sections.section("_connectionMapView"));
    else if (type == 2) {
        if (auto* styles = controller()->connectionStylesController())
            m_containerView->addSubview(styles->view());
        m_containerView->addSubview(m_sections.section("_connectionFmtView"));
    }
    m_containerView->tile();
    return m_containerView;
}

std::vector<std::shared_ptr<platform::View>> QXConnectionInspector::barViews() {
    loadInterface();
    return {m_sections.section("_barView"), m_sections.section("_barExportView")};
}

void QXConnectionInspector::selectionWillChange() {
    m_sections.clear(m_connections, m_lstyles, m_dstyles);
}

void QXConnectionInspector::selectionDidChange() {
    if (!m_connections.empty())
        platform::assertionFailure("Invalid parameter not satisfying: [_connections count] == 0");
    auto* window = controller();
    if (!window || !selection() || window->documentLayout() == 9)
        return;
    m_connections = selection()->allBranchConnections();
    if (m_connections.empty())
        return;
    m_sections.show(*window, m_connections, m_lstyles, m_dstyles);
    markStyleChooser();
}

void QXConnectionInspector::updateControls() {
    m_sections.reloadControls();
    markStyleChooser();
}

void QXConnectionInspector::markStyleChooser() {
    // The style every selected connection shows in the sheet the chooser writes to, asked for now: a style made
    // by the chooser's first click is not the one found when the connection was selected.
    auto* window = controller();
    if (!window || window->activeInspectorType() != 2 || window->documentLayout() == 9)
        return;
    auto* chooser = window->connectionStylesController();
    auto* document = window->documentNode();
    if (!chooser || !document || !document->styleSheet())
        return;
    std::vector<std::shared_ptr<QXStyleNode>> styles;
    for (const auto& connection : m_connections)
        styles.push_back(document->styleSheet()->styleForNode(connection.get()));
    chooser->markCellsShownByStyles(styles);
}

void QXConnectionInspector::notifiedOfNodeDetach(QXNode* node) {
    if (QXInspectorSections::contains(m_connections, node))
        setSelection(nullptr);
}
