/*
 * Holds the options of a share and the two views that edit them, one for files and one for a map
 * picture. A control's action runs a handler on its view, which stores the value in a member,
 * mostly through a setter that then has updateControls bring the controls back in line with the
 * members. The members are the truth and the controls only show them. Construction builds both
 * views and then loads the stored options. Cancel and Share both save the options before ending
 * the sheet with their tag.
 */
#include "window/QXShareViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "window/QXShareManager.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using platform::PropertyValue;
using platform::Rect;

// The sheet takes its size from the view's frame, so these also set the size of the panel. The
// control frames below are laid out for this width.
constexpr platform::Size FileViewSize{440, 220};
constexpr platform::Size ImageViewSize{440, 250};

// Each key names a stored setting and, with a colon added, the checkbox's action. Its order must
// match includeTitles and the arrays of members and values below. Renaming a key would lose the
// setting users have stored under it.
const char* const includeKeys[] = {"includeBranchConnections", "includeFloatingPictures", "includeFloatingComments",
                                   "includeObjectIndicator", "includeCommentIndicator"};
const char* const includeTitles[] = {"Branch connections", "Floating pictures", "Floating comments",
                                     "Object indicators", "Comment indicators"};

// A missing key gives the fallback, so stored settings that lack an option still load.
bool boolIn(const PropertyValue::Dictionary& dictionary, const std::string& key, bool fallback) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? fallback : it->second.boolValue();
}

double numberIn(const PropertyValue::Dictionary& dictionary, const std::string& key, double fallback) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? fallback : it->second.realValue();
}

bool on(const platform::Button& button) {
    return button.state() == platform::ControlStateValue::On;
}

void showState(platform::Button& button, bool value) {
    button.setState(value ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
}

// Each control sends its action to the view that holds it.
template <typename Control>
void wire(platform::View& view, Control& control, const std::string& action,
          std::function<void(platform::UserInterfaceItem*)> handler) {
    // The target is the view, not the controller, and the view finds the handler by action name.
    // The view must already be owned by a shared_ptr, or shared_from_this throws. Handlers capture
    // the controller as a plain pointer, so it has to outlive any action still running.
    control.setAction(action);
    control.setTarget(std::static_pointer_cast<platform::Responder>(view.shared_from_this()));
    view.setActionHandler(action, std::move(handler));
}

} // namespace

// Both views must exist before awakeFromNib, because it ends in updateControls, which writes to
// the controls of both.
QXShareViewController::QXShareViewController() {
    buildFileView();
    buildImageView();
    m_view = m_fileView;
    awakeFromNib();
}

// Frames are worked out from the view's size, so both views share this code. At a width of 440,
// Cancel spans 220 to 316 and Share 324 to 420, which leaves a margin of 20.
QXShareViewController::Buttons QXShareViewController::addCommonControls(platform::View& view) {
    Buttons buttons;
    const double width = view.frame().width(), height = view.frame().height();
    buttons.title = platform::TextField::labelWithString({});
    buttons.title->setFrame(Rect{20, height - 36, width - 40, 20});
    view.addSubview(buttons.title);
    buttons.cancel =
        std::make_shared<platform::Button>(Rect{width - 220, 12, 96, 30}, platform::localizedString("Cancel"));
    buttons.cancel->setTag(CancelTag);
    // This is the Escape character, and Share gets Return below, so the sheet can be ended from
    // the keyboard.
    buttons.cancel->setKeyEquivalent("\x1b");
    buttons.share =
        std::make_shared<platform::Button>(Rect{width - 116, 12, 96, 30}, platform::localizedString("Share"));
    buttons.share->setTag(ShareTag);
    buttons.share->setKeyEquivalent("\r");
    for (auto* button : {buttons.cancel.get(), buttons.share.get()}) {
        // Both buttons use one action name, and the sender's tag tells them apart. An action
        // without a sender counts as Cancel.
        wire(view, *button, "buttonAction:", [this](platform::UserInterfaceItem* sender) {
            buttonAction(sender ? sender->tag() : CancelTag);
        });
        view.addSubview(button->shared_from_this());
    }
    return buttons;
}

void QXShareViewController::buildFileView() {
    m_fileView = std::make_shared<platform::View>(Rect{{0, 0}, FileViewSize});
    auto& view = *m_fileView;
    m_fileButtons = addCommonControls(view);

    m_zvCheck = platform::Button::checkboxWithTitle(platform::localizedString("Document"));
    m_zvCheck->setFrame(Rect{20, 140, 150, 22});
    // The handler reads the state the checkbox has after the click. The setter may then switch the
    // picture on, and updateControls shows that.
    wire(view, *m_zvCheck, "fileZVActive:", [this](auto*) { setFileZVActive(on(*m_zvCheck)); });
    m_zvPopUp = std::make_shared<platform::PopUpButton>(Rect{180, 138, 240, 26});
    // The position of a title is the stored type, so it must agree with documentExtension and with
    // the switch in QXShareManager::writeDocumentFile.
    m_zvPopUp->addItemsWithTitles({platform::localizedString("Plexmora Document (.zvd)"),
                                   platform::localizedString("Plexmora for Windows (.zvdx)"),
                                   platform::localizedString("Package for Windows (.zip)"),
                                   platform::localizedString("Plexmora XML (.xml)")});
    wire(view, *m_zvPopUp, "fileZVSelectedType:", [this](auto*) {
        // A negative index, as when nothing is selected, becomes 0 and so the first format.
        setFileZVSelectedType(std::max<int64_t>(0, m_zvPopUp->indexOfSelectedItem()));
    });

    m_imageCheck = platform::Button::checkboxWithTitle(platform::localizedString("Picture"));
    m_imageCheck->setFrame(Rect{20, 104, 150, 22});
    wire(view, *m_imageCheck, "fileImageActive:", [this](auto*) { setFileImageActive(on(*m_imageCheck)); });
    m_imgPopUp = std::make_shared<platform::PopUpButton>(Rect{180, 102, 240, 26});
    // This order must match pictureExtension: 0 tiff, 1 jpg, 2 png, 3 pdf.
    m_imgPopUp->addItemsWithTitles({"TIFF", "JPEG", "PNG", "PDF"});
    wire(view, *m_imgPopUp, "fileImgSelectedType:", [this](auto*) {
        setFileImgSelectedType(std::max<int64_t>(0, m_imgPopUp->indexOfSelectedItem()));
    });

    m_qualityLabel = platform::TextField::labelWithString(platform::localizedString("Quality:"));
    m_qualityLabel->setFrame(Rect{40, 70, 130, 20});
    m_quality = std::make_shared<platform::Slider>(Rect{180, 68, 240, 24});
    m_quality->setMinValue(0);
    m_quality->setMaxValue(100);
    wire(view, *m_quality, "fileImgQuality:", [this](auto*) { setFileImgQuality(m_quality->doubleValue()); });
    // The controls have different classes, so the list names their common base type to let one
    // loop add them.
    for (const std::shared_ptr<platform::View>& control : std::initializer_list<std::shared_ptr<platform::View>>{
             m_zvCheck, m_zvPopUp, m_imageCheck, m_imgPopUp, m_qualityLabel, m_quality})
        view.addSubview(control);
}

void QXShareViewController::buildImageView() {
    m_imageView = std::make_shared<platform::View>(Rect{{0, 0}, ImageViewSize});
    auto& view = *m_imageView;
    m_imageButtons = addCommonControls(view);
    // Pointers to members let one loop wire five checkboxes, each to its own option. Entry i must
    // belong to includeKeys[i], or a box would change another option than the one its title names.
    bool QXShareViewController::*members[] = {
        &QXShareViewController::m_includeBranchConnections, &QXShareViewController::m_includeFloatingPictures,
        &QXShareViewController::m_includeFloatingComments, &QXShareViewController::m_includeObjectIndicator,
        &QXShareViewController::m_includeCommentIndicator};
    for (size_t i = 0; i < 5; ++i) {
        auto check = m_includes[i] = platform::Button::checkboxWithTitle(platform::localizedString(includeTitles[i]));
        // The rows step by 24, at 184, 160, 136, 112 and 88, which keeps them clear of the slider,
        // whose frame reaches from 54 to 78.
        check->setFrame(Rect{20, 184 - 24 * double(i), 300, 22});
        auto member = members[i];
        // The handler writes the member directly, since no other control depends on it. The plain
        // button pointer stays valid because m_includes keeps the checkbox.
        wire(view, *check, std::string(includeKeys[i]) + ":",
             [this, member, button = check.get()](auto*) { this->*member = on(*button); });
        view.addSubview(check);
    }
    m_scale = std::make_shared<platform::Slider>(Rect{20, 54, 200, 24});
    // The scale is a percentage of the full picture size, from 10 to 100.
    m_scale->setMinValue(10);
    m_scale->setMaxValue(100);
    wire(view, *m_scale, "scaleAction:", [this](auto*) { setImageScale(m_scale->doubleValue()); });
    m_sizeLabel = platform::TextField::labelWithString({});
    m_sizeLabel->setFrame(Rect{230, 56, 190, 20});
    view.addSubview(m_scale);
    view.addSubview(m_sizeLabel);
}

// The two views have their own title and buttons, and m_view decides which set is meant. A caller
// that changes the type must let updateControls choose the view first.
platform::TextField& QXShareViewController::titleField() const {
    return *(m_view == m_imageView ? m_imageButtons : m_fileButtons).title;
}

platform::Button& QXShareViewController::shareButton() const {
    return *(m_view == m_imageView ? m_imageButtons : m_fileButtons).share;
}

platform::Button& QXShareViewController::cancelButton() const {
    return *(m_view == m_imageView ? m_imageButtons : m_fileButtons).cancel;
}

std::string QXShareViewController::documentExtension(int64_t type) {
    static const char* const extensions[] = {"zvd", "zvdx", "zip", "xml"};
    // An index outside 0 to 3 falls back to the first format instead of reading past the table.
    return type >= 0 && type < 4 ? extensions[type] : "zvd";
}

std::string QXShareViewController::pictureExtension(int64_t type) {
    static const char* const extensions[] = {"tiff", "jpg", "png", "pdf"};
    // Here the fallback is jpg, which matches the default picture type 1.
    return type >= 0 && type < 4 ? extensions[type] : "jpg";
}

void QXShareViewController::setService(std::string service) {
    m_service = std::move(service);
    updateControls();
}

// At least one kind of file stays chosen. If only the document is ticked and the user unticks it,
// the picture is switched on in its place. setFileImageActive does the same the other way round.
void QXShareViewController::setFileZVActive(bool active) {
    m_fileZVActive = active;
    if (!active && !m_fileImageActive)
        m_fileImageActive = true;
    updateControls();
}

void QXShareViewController::setFileImageActive(bool active) {
    m_fileImageActive = active;
    if (!active && !m_fileZVActive)
        m_fileZVActive = true;
    updateControls();
}

void QXShareViewController::setFileZVSelectedType(int64_t type) {
    // Clamping keeps the type a valid pop-up index: 7 becomes 3 and -1 becomes 0.
    m_fileZVSelectedType = std::clamp<int64_t>(type, 0, 3);
    updateControls();
}

void QXShareViewController::setFileImgSelectedType(int64_t type) {
    m_fileImgSelectedType = std::clamp<int64_t>(type, 0, 3);
    updateControls();
}

void QXShareViewController::setFileImgQuality(double quality) {
    // No updateControls is needed here, as no other control depends on the quality and the slider
    // that sent it already shows it.
    m_fileImgQuality = std::clamp(quality, 0.0, 100.0);
}

void QXShareViewController::setImageSize(platform::Size size) {
    m_imageSize = size;
    updateControls();
}

void QXShareViewController::setImageScale(double scale) {
    m_imageScale = scale;
    // The size label is derived from the scale, so it is refreshed with every change.
    updateControls();
}

double QXShareViewController::imageWidth() const {
    // Rounds down to whole units: a width of 1235 at a scale of 55 gives 679.25 and so 679.
    return std::floor(m_imageScale * m_imageSize.width / 100);
}

double QXShareViewController::imageHeight() const {
    return std::floor(m_imageScale * m_imageSize.height / 100);
}

// Loads the options straight into the members instead of through the setters, so the controls are
// refreshed once at the end. For that reason the setters' rules are applied again here: types and
// quality are clamped, and one kind of file must be active.
void QXShareViewController::awakeFromNib() {
    const auto image = settingsForImageView();
    bool QXShareViewController::*members[] = {
        &QXShareViewController::m_includeBranchConnections, &QXShareViewController::m_includeFloatingPictures,
        &QXShareViewController::m_includeFloatingComments, &QXShareViewController::m_includeObjectIndicator,
        &QXShareViewController::m_includeCommentIndicator};
    for (size_t i = 0; i < 5; ++i)
        this->*members[i] = boolIn(image, includeKeys[i], true);
    const auto file = settingsForFileView();
    m_fileZVActive = boolIn(file, "fileZVActive", true);
    m_fileImageActive = boolIn(file, "fileImageActive", false);
    m_fileZVSelectedType = std::clamp<int64_t>(int64_t(numberIn(file, "fileZVSelectedType", 0)), 0, 3);
    m_fileImgSelectedType = std::clamp<int64_t>(int64_t(numberIn(file, "fileImgSelectedType", 1)), 0, 3);
    m_fileImgQuality = std::clamp(numberIn(file, "fileImgQuality", 80), 0.0, 100.0);
    // Stored settings with both kinds off would leave nothing to share, so the document is
    // switched on.
    if (!m_fileZVActive && !m_fileImageActive)
        m_fileZVActive = true;
    updateControls();
}

// Mail is named in the sentence ("Send via E-mail"); a saved copy is no way of sending and says what it does.
std::string QXShareViewController::sheetTitle(const std::string& service, bool image) {
    if (service != QXShareManager::MailService)
        return platform::localizedString(image ? "Save a Copy as Image" : "Save a Copy");
    std::string title = platform::localizedString(image ? "Send as Image to %@" : "Send via %@");
    // "Send via %@" becomes "Send via E-mail". A translation without the placeholder is shown as
    // it is.
    if (auto at = title.find("%@"); at != std::string::npos)
        title.replace(at, 2, platform::localizedString("E-mail"));
    return title;
}

// Writes every option to its control in both views, whichever is shown, so a later change of type
// finds the other view up to date.
void QXShareViewController::updateControls() {
    const bool image = m_type == QXShareManager::QXShareImageType;
    // The view is chosen before the title is set, because titleField picks its label by m_view.
    m_view = image ? m_imageView : m_fileView;
    titleField().setStringValue(sheetTitle(m_service, image));
    showState(*m_zvCheck, m_fileZVActive);
    showState(*m_imageCheck, m_fileImageActive);
    m_zvPopUp->selectItemAtIndex(m_fileZVSelectedType);
    m_zvPopUp->setEnabled(m_fileZVActive);
    m_imgPopUp->selectItemAtIndex(m_fileImgSelectedType);
    m_imgPopUp->setEnabled(m_fileImageActive);
    m_quality->setDoubleValue(m_fileImgQuality);
    // Quality can be changed only while the picture is ticked and its type supports it. The value
    // itself is kept meanwhile.
    m_quality->setEnabled(m_fileImageActive && isImgTypeSupportQuality());
    const bool values[] = {m_includeBranchConnections, m_includeFloatingPictures, m_includeFloatingComments,
                           m_includeObjectIndicator, m_includeCommentIndicator};
    for (size_t i = 0; i < 5; ++i)
        showState(*m_includes[i], values[i]);
    m_scale->setDoubleValue(m_imageScale);
    // For a size of 1200 by 800 at a scale of 50 the label reads "600 x 400".
    m_sizeLabel->setStringValue(std::to_string(int64_t(imageWidth())) + " x " + std::to_string(int64_t(imageHeight())));
}

void QXShareViewController::buttonAction(int64_t tag) {
    // The options are saved before the sheet ends, because ending it leads to the release of this
    // controller. Cancel saves them as well.
    saveState();
    if (m_sheet && m_sheet->sheetParent())
        m_sheet->sheetParent()->endSheet(*m_sheet, tag);
}

// Writes the options of both views, whichever was shown. Picture size and scale are not among
// them, so they do not carry over to the next sheet.
void QXShareViewController::saveState() const {
    PropertyValue::Dictionary image;
    const bool values[] = {m_includeBranchConnections, m_includeFloatingPictures, m_includeFloatingComments,
                           m_includeObjectIndicator, m_includeCommentIndicator};
    for (size_t i = 0; i < 5; ++i)
        image[includeKeys[i]] = values[i];
    // awakeFromNib reads these same keys, so a key has to be changed in both places and in
    // settingsForFileView.
    PropertyValue::Dictionary file{{"fileZVActive", m_fileZVActive},
                                   {"fileImageActive", m_fileImageActive},
                                   {"fileZVSelectedType", m_fileZVSelectedType},
                                   {"fileImgSelectedType", m_fileImgSelectedType},
                                   {"fileImgQuality", m_fileImgQuality}};
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObjectForKey(PropertyValue(std::move(image)), ImageSharingViewKey);
    defaults.setObjectForKey(PropertyValue(std::move(file)), FileSharingViewKey);
}

PropertyValue::Dictionary QXShareViewController::settingsForImageView() {
    auto stored = platform::UserDefaults::standardUserDefaults().objectForKey(ImageSharingViewKey);
    // A stored dictionary is returned as it is, without filling gaps; awakeFromNib supplies a
    // fallback for each missing key. A missing value or one of another kind gives the defaults.
    if (stored.isDictionary())
        return stored.dictionaryValue();
    PropertyValue::Dictionary defaults;
    for (const char* key : includeKeys)
        defaults[key] = true;
    return defaults;
}

PropertyValue::Dictionary QXShareViewController::settingsForFileView() {
    auto stored = platform::UserDefaults::standardUserDefaults().objectForKey(FileSharingViewKey);
    if (stored.isDictionary())
        return stored.dictionaryValue();
    // These defaults repeat the fallbacks in awakeFromNib: document on, picture off, first
    // document format, JPEG at quality 80. Change them together, or a missing key would load
    // differently from missing settings.
    return {{"fileZVActive", true},
            {"fileImageActive", false},
            {"fileZVSelectedType", int64_t(0)},
            {"fileImgSelectedType", int64_t(1)},
            {"fileImgQuality", 80.0}};
}
