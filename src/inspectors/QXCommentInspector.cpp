#include "inspectors/QXCommentInspector.h"

#include "canvas/QXLayoutContext.h"
#include "inspectors/QXInspectorView.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Bundle.h"

namespace {
using Kind = QXObjectController::Kind;
using Color = std::optional<platform::Color>;
} // namespace

QXCommentInspector::QXCommentInspector()
    : m_uicontroller(*this), m_sections(*this, m_uicontroller),
      m_fonts([this] { return floatingTitleFont(); }, [this](const platform::Font& font) { setFloatingTitleFont(font); }) {
    m_comments.reserve(20);
    setActionHandler(QXObjectController::BindingAction,
                     [this](platform::UserInterfaceItem* sender) { m_uicontroller.controlDidChange(sender); });
    setActionHandler("swapCommentColors:", [this](auto*) { swapCommentColors(); });
    setActionHandler("fontListAction:", [this](auto*) { m_fonts.fontListAction(); });
    setActionHandler("fontFaceAction:", [this](auto*) { m_fonts.fontFaceAction(); });
    setActionHandler("fontSizeAction:", [this](auto*) { m_fonts.fontSizeAction(); });
    QXAddListKey(*this, "commentName", &m_comments,
                 QXGetter<QXReferenceNode, std::string>("title", [](QXReferenceNode& c) { return c.title(); }),
                 QXSetter<QXReferenceNode, std::string>(
                     "setTitle:", [](QXReferenceNode& c, std::string title) { c.setTitle(title); }));
    addKey(
        "includeInExport",
        [this] {
            if (!isConnected())
                return QXInspectorValue::notApplicable();
            return mixedAttributeForObjects(
                &m_comments, QXGetter<QXReferenceNode, bool>("includeInExport", &QXReferenceNode::includeInExport));
        },
        [this](const QXInspectorValue& value) {
            setAttributeForObjects(
                m_comments, QXSetter<QXReferenceNode, bool>("setIncludeInExport:", &QXReferenceNode::setIncludeInExport),
                value);
        });
    auto color = [this](const char* key, const char* getter, Color (QXStyleNode::*get)() const, const char* setter,
                        void (QXStyleNode::*set)(const Color&)) {
        QXAddListKey(*this, key, &m_lstyles, QXGetter<QXStyleNode, Color>(getter, get),
                     QXSetter<QXStyleNode, Color>(setter, [set](QXStyleNode& s, Color c) { (s.*set)(c); }));
    };
    QXAddListKey(*this, "commentTextAlignment", &m_lstyles,
                 QXGetter<QXStyleNode, uint32_t>("floatingTextAlignment", &QXStyleNode::floatingTextAlignment),
                 QXSetter<QXStyleNode, uint32_t>("setFloatingTextAlignment:", &QXStyleNode::setFloatingTextAlignment));
    color("commentTextFgColor", "floatingTextColor", &QXStyleNode::floatingTextColor, "setFloatingTextColor:",
          &QXStyleNode::setFloatingTextColor);
    color("commentTextBgColor", "floatingTextBackgroundColor", &QXStyleNode::floatingTextBackgroundColor,
          "setFloatingTextBackgroundColor:", &QXStyleNode::setFloatingTextBackgroundColor);
    QXAddListKey(*this, "commentFrameLineWidth", &m_lstyles,
                 QXGetter<QXStyleNode, float>("floatingFrameWidth", &QXStyleNode::floatingFrameWidth),
                 QXSetter<QXStyleNode, float>("setFloatingFrameWidth:", &QXStyleNode::setFloatingFrameWidth));
    color("commentFrameLineColor", "floatingFrameColor", &QXStyleNode::floatingFrameColor, "setFloatingFrameColor:",
          &QXStyleNode::setFloatingFrameColor);
    color("commentFrameFillColor", "floatingFrameBackgroundColor", &QXStyleNode::floatingFrameBackgroundColor,
          "setFloatingFrameBackgroundColor:", &QXStyleNode::setFloatingFrameBackgroundColor);
    color("commentFrameFillAltColor", "floatingFrameBackgroundAltColor", &QXStyleNode::floatingFrameBackgroundAltColor,
          "setFloatingFrameBackgroundAltColor:", &QXStyleNode::setFloatingFrameBackgroundAltColor);
    QXAddListKey(*this, "commentFillMode", &m_lstyles,
                 QXGetter<QXStyleNode, int32_t>("floatingFillType", &QXStyleNode::floatingFillType),
                 QXSetter<QXStyleNode, int32_t>("setFloatingFillType:", &QXStyleNode::setFloatingFillType));
    addKey(
        "commentGradientPattern",
        [this] {
            return QXLastValueWhenMixed(
                *this, m_lstyles,
                QXGetter<QXStyleNode, int32_t>("floatingFillPattern", &QXStyleNode::floatingFillPattern));
        },
        [this](const QXInspectorValue& value) {
            setAttributeForObjects(
                m_lstyles,
                QXSetter<QXStyleNode, int32_t>("setFloatingFillPattern:", &QXStyleNode::setFloatingFillPattern), value);
        });
    QXAddListKey(*this, "commentHatchPattern", &m_lstyles,
                 QXGetter<QXStyleNode, int32_t>("floatingFillPattern", &QXStyleNode::floatingFillPattern),
                 QXSetter<QXStyleNode, int32_t>("setFloatingFillPattern:", &QXStyleNode::setFloatingFillPattern));
    color("connectionLineColor", "floatingLineColor", &QXStyleNode::floatingLineColor, "setFloatingLineColor:",
          &QXStyleNode::setFloatingLineColor);
    QXAddListKey(*this, "connectionLineWidth", &m_lstyles,
                 QXGetter<QXStyleNode, float>("floatingLineWidth", &QXStyleNode::floatingLineWidth),
                 QXSetter<QXStyleNode, float>("setFloatingLineWidth:", &QXStyleNode::setFloatingLineWidth));
    QXAddListKey(*this, "floatingIconShow", &m_lstyles,
                 QXGetter<QXStyleNode, bool>("floatingTextIconShow", &QXStyleNode::floatingTextIconShow),
                 QXSetter<QXStyleNode, bool>("setFloatingTextIconShow:", &QXStyleNode::setFloatingTextIconShow));
    addKey(
        "floatingTitleFontSize",
        [this] {
            auto font = floatingTitleFont();
            return font ? QXInspectorValue(font->pointSize()) : QXInspectorValue();
        },
        [this](const QXInspectorValue& value) {
            if (value.holds<double>() || value.holds<float>() || value.holds<int64_t>())
                m_fonts.setFontSize(value.doubleValue());
        });
    addKey("isEditable", [] { return QXInspectorValue(true); });
}

QXCommentInspector::~QXCommentInspector() {
    m_sections.stopObserving();
}

void QXCommentInspector::invalidate() {
    m_sections.invalidate();
    m_invalidatedController = true;
}

bool QXCommentInspector::isApplicable() {
    if (!selection() || selection()->isBranches() || m_comments.empty() || !controller())
        return false;
    const int64_t type = controller()->activeInspectorType();
    return type == 2 || type == 100 || (type == 0 && !controller()->isStyleTemplate());
}

std::string QXCommentInspector::inspectorTitle() {
    return platform::localizedString("Comment");
}

// Connected to a branch, or the comments differ in that.
bool QXCommentInspector::isConnected() const {
    auto value = mixedAttributeForObjects(
        &m_comments, QXGetter<QXReferenceNode, std::string>("floatingTargetNode", [](QXReferenceNode& c) {
            auto* target = c.floatingTargetNode();
            return target ? target->uniqueId() : std::string();
        }));
    return value.marker() == QXInspectorValue::Marker::MultipleValues ||
           (value.holds<std::string>() && !value.stringValue().empty());
}

void QXCommentInspector::loadInterface() {
    if (m_loaded)
        return;
    m_loaded = true;
    setLoading(true);
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    for (const char* name : {"_commentPropView", "_commentView"}) {
        auto props = m_sections.make(name);
        m_sections.bind(*props, "Name", "commentName", Kind::Text);
        m_sections.bind(*props, "Include in export", "includeInExport", Kind::Check);
        m_sections.bind(*props, "Show icon", "floatingIconShow", Kind::Check);
    }
    auto text = m_sections.make("_commentTextView");
    QXInspectorSections::addItems(*m_sections.bind(*text, "Alignment", "commentTextAlignment", Kind::Tag),
                                  {{"Left", 0}, {"Right", 1}, {"Centre", 2}, {"Justified", 3}});
    m_sections.bind(*text, "Text colour", "commentTextFgColor", Kind::Color);
    m_sections.bind(*text, "Text background", "commentTextBgColor", Kind::Color);
    m_fonts.addToSection(*text, self);
    auto frame = m_sections.make("_commentFrameView");
    m_sections.bind(*frame, "Frame colour", "commentFrameLineColor", Kind::Color);
    m_sections.bind(*frame, "Frame width", "commentFrameLineWidth", Kind::Text);
    auto fill = m_sections.make("_commentFillView");
    QXInspectorSections::addItems(*m_sections.bind(*fill, "Fill", "commentFillMode", Kind::Tag),
                                  {{"No Fill", 0}, {"Solid", 1}, {"Gradient", 2}, {"Hatch", 3}});
    auto fill1 = m_sections.make("_commentFillSet1View");
    m_sections.bind(*fill1, "Colour", "commentFrameFillColor", Kind::Color);
    auto fill2 = m_sections.make("_commentFillSet2View");
    m_sections.bind(*fill2, "Colour", "commentFrameFillColor", Kind::Color);
    m_sections.bind(*fill2, "Second colour", "commentFrameFillAltColor", Kind::Color);
    QXInspectorSections::addItems(*m_sections.bind(*fill2, "Direction", "commentGradientPattern", Kind::Tag),
                                  {{"Horizontal", 1}, {"Vertical", 2}, {"Diagonal", 3}});
    m_sections.button(*fill2, "Swap Colours", "swapCommentColors:");
    auto fill3 = m_sections.make("_commentFillSet3View");
    m_sections.bind(*fill3, "Foreground", "commentFrameFillColor", Kind::Color);
    m_sections.bind(*fill3, "Background", "commentFrameFillAltColor", Kind::Color);
    auto hatch = m_sections.bind(*fill3, "Hatch", "commentHatchPattern", Kind::Tag);
    const auto& names = hatchPatternList();
    for (size_t i = 0; i < names.size(); ++i)
        QXInspectorSections::addItems(*hatch, {{names[i].c_str(), int64_t(i)}});
    for (const char* name : {"_connLineViewNEW", "_connLineView"}) {
        auto line = m_sections.make(name);
        m_sections.bind(*line, "Line colour", "connectionLineColor", Kind::Color);
        m_sections.bind(*line, "Line width", "connectionLineWidth", Kind::Text);
    }
    m_sections.colorBar("_barView", {"commentFrameFillColor", "commentTextFgColor"});
    m_sections.colorBar("_barLineView", {"connectionLineColor"});
    auto exportBar = m_sections.makeBar("_barExportView");
    m_sections.bind(*exportBar, "Include in export", "includeInExport", Kind::Check);
    setLoading(false);
}

std::shared_ptr<platform::View> QXCommentInspector::inspectorView() {
    loadInterface();
    if (!m_containerView)
        m_containerView = std::make_shared<QXInspectorView>(platform::Rect{0, 0, 100, 100});
    QXRemoveSubviews(*m_containerView);
    auto* window = controller();
    const int64_t type = window ? window->activeInspectorType() : -1;
    m_containerView->setNewLook(type != 100);
    auto add = [this](const std::string& name) {
        if (auto section = m_sections.section(name))
            m_containerView->addSubview(section);
    };
    const bool styleTemplate = window && window->isStyleTemplate();
    bool connectionLine = true;
    if (styleTemplate) {
        connectionLine = type == 2 || type == 100;
    } else if (type == 100) {
        add("_commentView");
    } else if (type == 0) {
        add("_commentPropView");
        connectionLine = false;
    } else if (type == 2) {
        add("_commentTextView");
        add("_commentFrameView");
        add("_commentFillView");
        auto fill = mixedAttributeForObjects(
            &m_lstyles, QXGetter<QXStyleNode, int32_t>("floatingFillType", &QXStyleNode::floatingFillType));
        if (fill.holds<int64_t>() && fill.integerValue() >= 1 && fill.integerValue() <= 3)
            add("_commentFillSet" + std::to_string(fill.integerValue()) + "View");
    }
    if (connectionLine && isConnected())
        add(type == 100 ? "_connLineView" : "_connLineViewNEW");
    m_containerView->tile();
    return m_containerView;
}

std::vector<std::string> QXCommentInspector::sectionNames() const {
    std::vector<std::string> names;
    if (m_containerView)
        for (const auto& view : m_containerView->subviews())
            names.push_back(m_sections.nameOf(view.get()));
    return names;
}

std::vector<std::shared_ptr<platform::View>> QXCommentInspector::barViews() {
    loadInterface();
    std::vector<std::shared_ptr<platform::View>> views{m_sections.section("_barView")};
    if (isConnected())
        views.push_back(m_sections.section("_barLineView"));
    views.push_back(m_sections.section("_barExportView"));
    return views;
}

void QXCommentInspector::selectionWillChange() {
    m_sections.clear(m_comments, m_lstyles, m_dstyles);
}

void QXCommentInspector::selectionDidChange() {
    if (!m_comments.empty())
        platform::assertionFailure("Invalid parameter not satisfying: [_comments count] == 0");
    auto* window = controller();
    if (window && selection())
        m_comments = selection()->allFloatingComments();
    if (!m_comments.empty()) {
        m_sections.show(*window, m_comments, m_lstyles, m_dstyles);
    }
    updateControls();
}

void QXCommentInspector::updateControls() {
    loadInterface();
    m_uicontroller.setContent(nullptr);
    if (!m_comments.empty())
        m_fonts.show(floatingTitleFont(), true);
    m_uicontroller.setContent(this);
}

std::optional<platform::Font> QXCommentInspector::floatingTitleFont() const {
    if (m_comments.empty())
        return std::nullopt;
    auto* context = controller() ? controller()->layoutContext() : nullptr;
    auto style = context ? context->styleForNode(m_comments.back().get()) : nullptr;
    auto font = style ? style->floatingTextFont() : std::nullopt;
    return font ? font : platform::Font::withName("Helvetica", 20);
}

void QXCommentInspector::setFloatingTitleFont(const platform::Font& font) {
    setAttributeForObjects(m_lstyles,
                           QXSetter<QXStyleNode, std::string>("setFloatingTextFont:",
                                                              [font](QXStyleNode& s, std::string) {
                                                                  s.setFloatingTextFont(font);
                                                              }),
                           QXInspectorValue(std::string()));
}

void QXCommentInspector::swapCommentColors() {
    for (const auto& style : m_lstyles) {
        auto first = style->floatingFrameBackgroundColor();
        auto second = style->floatingFrameBackgroundAltColor();
        style->setFloatingFrameBackgroundColor(second);
        style->setFloatingFrameBackgroundAltColor(first);
    }
}

void QXCommentInspector::notifiedOfNodeDetach(QXNode* node) {
    if (QXInspectorSections::contains(m_comments, node))
        setSelection(nullptr);
}

void QXCommentInspector::notifiedOfCommentNodeDidChangeProperty(QXCommentNode*, const std::string& property) {
    if (property == "connection.targetRef")
        notifyInspectorViewUpdate();
    postUpdateControls();
}

void QXCommentInspector::notifiedOfStyleNodeDidChangeProperty(QXStyleNode*, const std::string& property) {
    if (property.size() >= 10 && property.compare(property.size() - 10, 10, ".fill.type") == 0)
        notifyInspectorViewUpdate();
    postUpdateControls();
}
