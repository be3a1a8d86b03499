/*
 * Builds one shared panel with three number fields and a button, and converts between those fields
 * and a paragraph style. takeSpacingFrom writes a style into the fields as short text, and
 * applySpacingTo reads the text back, limited to sane ranges. The button touches no style itself:
 * it sends an action, and whoever handles it can call applySpacingTo. The fields exist once build
 * has run, which sharedSpacingPanel sees to on first use.
 */
#include "platform/ui/SpacingPanel.h"

#include "platform/foundation/Bundle.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

std::shared_ptr<SpacingPanel>& spacingPanelSharedInstance() {
    // Never destroyed: receivers may ask it while the program ends.
    static auto* panel = new std::shared_ptr<SpacingPanel>;
    return *panel;
}

// Up to two decimals, without trailing zeros ("1.5", "12").
std::string spacingPanelNumber(double value) {
    // Two decimals are always printed, so the point is there to stop the trimming: 100 becomes
    // "100.00", then "100.", then "100", and the zeros before the point survive. 1.5 goes through
    // "1.50" to "1.5", and 0 ends as "0".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    out.erase(out.find_last_not_of('0') + 1);
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out;
}

} // namespace

SpacingPanel& SpacingPanel::sharedSpacingPanel() {
    auto& panel = spacingPanelSharedInstance();
    if (!panel) {
        // The pointer is stored before build runs, so the panel already has its shared owner while
        // subviews are added, and a nested request for the shared panel would get this one instead
        // of making a second.
        panel = std::make_shared<SpacingPanel>();
        panel->build();
    }
    return *panel;
}

// Leaves the three field pointers null. The field accessors, takeSpacingFrom and applySpacingTo
// dereference them without a check, so build must come first.
SpacingPanel::SpacingPanel() : Panel({0, 0, 250, 142}, Titled | Closable | UtilityWindow) {
    setTitle(localizedString("Spacing"));
    setFloatingPanel(true);
    setWorksWhenModal(true);
}

void SpacingPanel::build() {
    auto& content = *contentView();
    auto row = [&](const char* title, const char* unit, double y) {
        auto label = TextField::labelWithString(localizedString(title));
        label->setFrame({12, y + 3, 120, 18});
        content.addSubview(label);
        auto field = TextField::textFieldWithString("0");
        field->setFrame({136, y, 60, 22});
        content.addSubview(field);
        auto units = TextField::labelWithString(localizedString(unit));
        units->setFrame({202, y + 3, 40, 18});
        content.addSubview(units);
        return field;
    };
    m_lineHeight = row("Line height", "lines", 108);
    m_before = row("Before paragraph", "pt", 78);
    m_after = row("After paragraph", "pt", 48);
    // Without a target the action goes along the chain of the window being edited.
    auto apply = Button::buttonWithTitle(localizedString("Apply Spacing"), ChangeSpacingAction);
    apply->setFrame({118, 10, 120, 26});
    content.addSubview(apply);
}

void SpacingPanel::takeSpacingFrom(const ParagraphStyle& style) {
    m_lineHeight->setStringValue(spacingPanelNumber(style.lineHeightMultiple));
    m_before->setStringValue(spacingPanelNumber(style.paragraphSpacingBefore));
    m_after->setStringValue(spacingPanelNumber(style.paragraphSpacing));
}

void SpacingPanel::applySpacingTo(ParagraphStyle& style) const {
    auto value = [](const TextField& field, double most) {
        const double typed = field.doubleValue();
        // NaN would slip through std::clamp, so it is caught first. Infinity also becomes 0 rather
        // than the upper limit, while a finite 2000 typed for a paragraph space becomes 1000.
        return std::isfinite(typed) ? std::clamp(typed, 0.0, most) : 0.0;
    };
    // Only these three members are written; the rest of the caller's style stays as it was.
    style.lineHeightMultiple = value(*m_lineHeight, 10);
    style.paragraphSpacingBefore = value(*m_before, 1000);
    style.paragraphSpacing = value(*m_after, 1000);
}

} // namespace platform
