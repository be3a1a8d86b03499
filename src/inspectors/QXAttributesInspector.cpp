/*
 * Combines several inspectors into one pane by picking those that suit the current selection.
 * inspectorNamed finds an inspector by class name or creates it with the current controller and
 * selection; the selection callbacks then keep the existing ones up to date. inspectorTitle and
 * inspectorView each choose from the selection independently, so a new kind of selection has to be
 * handled in both.
 */
#include "inspectors/QXAttributesInspector.h"

#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXInspectorView.h"
#include "platform/foundation/Bundle.h"

// A virtual call in a destructor runs this class's own version, while the members it needs still
// exist.
QXAttributesInspector::~QXAttributesInspector() {
    invalidate();
}

// Before the inspectors go they let go of the selection, and with it every observation of the model.
void QXAttributesInspector::invalidate() {
    for (const auto& inspector : m_inspectors) {
        inspector->setSelection(nullptr);
        inspector->invalidate();
        inspector->setController(nullptr);
    }
    // The two vectors are parallel and must be cleared together. A second call then finds nothing
    // to do, so the destructor may follow an explicit invalidate.
    m_inspectors.clear();
    m_names.clear();
}

std::shared_ptr<QXInspectorController> QXAttributesInspector::addInspectorOfClass(const std::string& name) {
    auto inspector = QXInspectorManager::makeInspectorOfClass(name);
    // Nothing is stored for an unknown class, so the next request tries again.
    if (!inspector)
        return nullptr;
    inspector->setController(controller());
    inspector->setSelection(selection());
    m_inspectors.push_back(inspector);
    m_names.push_back(name);
    return inspector;
}

// May append to m_inspectors, so it must not be called from a loop over that vector.
std::shared_ptr<QXInspectorController> QXAttributesInspector::inspectorNamed(const std::string& name) {
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name)
            return m_inspectors[i];
    return addInspectorOfClass(name);
}

std::string QXAttributesInspector::inspectorTitle() {
    const std::string fallback = platform::Bundle::main().localizedString("Inspector", {});
    auto titleOf = [&](const std::shared_ptr<QXInspectorController>& inspector) {
        std::string title = inspector ? inspector->inspectorTitle() : std::string();
        return title.empty() ? fallback : title;
    };
    if (!selection() || selection()->isEmpty())
        return fallback;
    if (selection()->isDocument())
        return titleOf(inspectorNamed("QXMindMapInspector"));
    if (selection()->isBranches())
        return titleOf(inspectorNamed("QXBranchInspector"));
    // The first applicable one gives the title, in the order picture, comment, connection. All
    // three are created before any is asked.
    std::vector<std::shared_ptr<QXInspectorController>> candidates;
    for (const char* name : {"QXPictureInspector", "QXCommentInspector", "QXConnectionInspector"})
        candidates.push_back(inspectorNamed(name));
    for (const auto& inspector : candidates)
        if (inspector && inspector->isApplicable())
            return titleOf(inspector);
    return fallback;
}

std::shared_ptr<platform::View> QXAttributesInspector::inspectorView() {
    if (!m_containerView)
        m_containerView = std::make_shared<QXInspectorView>(platform::Rect{0, 0, 100, 100});
    // Each removal shortens the list, hence the loop on its end rather than an iteration over it.
    while (!m_containerView->subviews().empty())
        m_containerView->subviews().back()->removeFromSuperview();
    auto add = [this](const std::shared_ptr<QXInspectorController>& inspector) {
        if (!inspector || !inspector->isApplicable())
            return;
        if (auto view = inspector->inspectorView()) {
            // The view may still sit in another parent, so it is detached before it is added here.
            view->removeFromSuperview();
            m_containerView->addSubview(view);
        }
    };
    // A selected document adds no view, so the result is null although inspectorTitle still names
    // the map inspector.
    if (selection() && !selection()->isEmpty() && !selection()->isDocument()) {
        if (selection()->isBranches()) {
            auto branch = inspectorNamed("QXBranchInspector");
            auto picture = inspectorNamed("QXPictureInspector");
            // The branch view is added without asking isApplicable; the picture view below it has
            // to pass that test in add.
            if (branch)
                if (auto view = branch->inspectorView()) {
                    view->removeFromSuperview();
                    m_containerView->addSubview(view);
                }
            add(picture);
        } else if (!selection()->allPictures().empty()) {
            // Only one kind is shown: a picture selected with two comments brings up the picture
            // inspector alone.
            add(inspectorNamed("QXPictureInspector"));
        } else if (!selection()->allFloatingComments().empty()) {
            add(inspectorNamed("QXCommentInspector"));
        } else if (!selection()->allBranchConnections().empty()) {
            add(inspectorNamed("QXConnectionInspector"));
        }
    }
    if (m_containerView->subviews().empty())
        return nullptr;
    m_containerView->tile();
    const bool autoresizes = m_containerView->autoresizesSubviews();
    // Autoresizing is off while the container grows, so a height of 200 becomes 204 without the
    // subviews taking part in the extra 4 points. The earlier setting is then restored.
    m_containerView->setAutoresizesSubviews(false);
    m_containerView->setFrameSize({m_containerView->frame().width(), m_containerView->frame().height() + 4});
    m_containerView->setAutoresizesSubviews(autoresizes);
    return m_containerView;
}

// Drops the old selection before it changes; selectionDidChange hands out the new one, controller
// first, as addInspectorOfClass does.
void QXAttributesInspector::selectionWillChange() {
    for (const auto& inspector : m_inspectors)
        inspector->setSelection(nullptr);
}

void QXAttributesInspector::selectionDidChange() {
    for (const auto& inspector : m_inspectors) {
        inspector->setController(controller());
        inspector->setSelection(selection());
    }
}
