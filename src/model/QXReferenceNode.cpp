/*
 * Keeps a reference's target as one prefixed string, with the state derived from it: the location,
 * the retained package entries and the folder registered for a linked file. Changes to the target
 * go through setTargetRef(), which updates these in a fixed order around the assignment. Attaching
 * to a document claims entries and folder, and detaching gives them back. Writing XML is not
 * passive: depending on the document's save options it can pack or unpack the file and so change
 * the target being written.
 */
#include "model/QXReferenceNode.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXDocumentServices.h"
#include "model/QXNodeProperty.h"
#include "model/QXProjectGlue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <array>
#include <string_view>

namespace {

// Attachment subtype names as stored in "type"; index = subtype.
constexpr std::array<std::string_view, 10> SubtypeNames = {"",     "folder",  "file",  "web",   "mail",
                                                           "text", "picture", "video", "sound", "flash"};

// A target that begins with text has this location. The colon is part of text, so "http:" does not
// match an "https:" address.
struct Prefix {
    std::string_view text;
    int32_t location;
};

// In the order the prefixes are tested.
constexpr Prefix Prefixes[] = {
    {"file:", QXTargetFile},         {"local:", QXTargetLocal}, {"mmc:", QXTargetMMC},
    {"branch:", QXTargetBranch},     {"http:", QXTargetURL},    {"https:", QXTargetURL},
    {"ftp:", QXTargetURL},           {"mailto:", QXTargetMail}, {"resource:", QXTargetResource},
    {"calendar:", QXTargetCalendar}, {"task:", QXTargetTask},   {"relation:", QXTargetRelation},
};

// The prefix put in front by targetRefWithLocationReference.
std::string_view prefixOfLocation(int32_t location) {
    switch (location) {
    case QXTargetFile:
        return "file:";
    case QXTargetMail:
        return "mailto:";
    case QXTargetLocal:
        return "local:";
    case QXTargetMMC:
        return "mmc:";
    case QXTargetBranch:
        return "branch:";
    case QXTargetResource:
        return "resource:";
    case QXTargetCalendar:
        return "calendar:";
    case QXTargetTask:
        return "task:";
    case QXTargetRelation:
        return "relation:";
    // Web addresses get no prefix, because they already carry their own scheme.
    default:
        return {};
    }
}

// Whether the text parses as a URL: ASCII without spaces, controls or characters that URLs must escape.
bool isURLText(const std::string& text) {
    if (text.empty())
        return false;
    // "%" is accepted, so an address that is already escaped passes. No scheme is required: this
    // checks characters only.
    for (unsigned char c : text)
        if (c <= 0x20 || c >= 0x7f ||
            std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

// The text after the first ":", or the whole text without one.
std::string afterFirstColon(const std::string& text) {
    const size_t colon = text.find(':');
    return colon == std::string::npos ? text : text.substr(colon + 1);
}

// The last child element of that name, or a null element.
platform::XMLElement lastReferenceElementNamed(const platform::XMLElement& element, const std::string& name) {
    auto elements = element.elementsForName(name);
    return elements.empty() ? platform::XMLElement() : elements.back();
}

} // namespace

QXReferenceNode::QXReferenceNode() = default;

// The external copy and the retained entries are not carried over. The new node holds no claim on
// any package entry until it is attached and retains its own.
QXReferenceNode::QXReferenceNode(const QXReferenceNode& other)
    : QXNode(other), m_type(other.m_type), m_subtype(other.m_subtype), m_title(other.m_title),
      m_targetRef(other.m_targetRef), m_location(other.m_location), m_includeInExport(other.m_includeInExport),
      m_htmlOpenInNewWindow(other.m_htmlOpenInNewWindow), m_htmlShowAsButton(other.m_htmlShowAsButton) {
    // The link is copied too, so that the two references do not share one child. Its parent is set
    // afterwards by adoptCopiedChildren().
    if (other.m_relatedLink)
        m_relatedLink = std::static_pointer_cast<QXReferenceNode>(other.m_relatedLink->copy());
    // Packed bytes are fetched through the other node's document, so the copy has its content even
    // while it belongs to none.
    savedData() = deepCopySavedData(other.dependedResources());
}

std::shared_ptr<QXNode> QXReferenceNode::copy() const {
    auto node = std::make_shared<QXReferenceNode>(*this);
    node->adoptCopiedChildren();
    return node;
}

void QXReferenceNode::adoptCopiedChildren() {
    if (m_relatedLink)
        m_relatedLink->setParentNode(this);
}

QXSavedStyleAttributes QXReferenceNode::styleAttributesOf(const QXNode& source) {
    // Inside a document the styles are held by the document; the node's own set serves only while
    // it has none.
    if (QXDocumentNode* document = source.documentNode())
        return document->styleAttributesForNode(const_cast<QXNode*>(&source));
    return source.styleAttributes();
}

QXDocumentServices& QXReferenceNode::services() const {
    QXDocumentNode* document = documentNode();
    return document ? document->services() : QXDocumentNode::neutralServices();
}

bool QXReferenceNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    // A title element wins over the title attribute, and the last one counts if there are several.
    if (auto title = lastReferenceElementNamed(element, "title"))
        m_title = title.stringValue();
    else
        m_title = element.attributeValue("title").value_or(std::string());
    // The fields are assigned directly while reading, so no undo step is registered and no
    // observer is told.
    m_targetRef = element.attributeValue("target").value_or(std::string());
    m_includeInExport = boolValueForAttributeValue(element, "export", true);
    m_htmlOpenInNewWindow = boolValueForAttributeValue(element, "openLinkInNewWindow", false);
    m_htmlShowAsButton = boolValueForAttributeValue(element, "showAsButton", false);
    // "picture" gives subtype 6, its index. An unknown name leaves the subtype as it was, and the
    // search starts at 1 because index 0 stands for no subtype.
    if (auto name = element.attributeValue("type"))
        for (size_t i = 1; i < SubtypeNames.size(); ++i)
            if (*name == SubtypeNames[i])
                m_subtype = static_cast<int32_t>(i);
    updateLocation();
    // Attached above, before the target was known.
    retainPackageEntries();
    // Trouble with the nested link does not make this method return false.
    if (auto link = lastReferenceElementNamed(element, "link"))
        m_relatedLink = QXReferenceNode::withParentXMLElement(this, link, error);
    return true;
}

void QXReferenceNode::writeXMLElement(platform::XMLWriter& writer, const std::string& name) const {
    writeReferenceElement(writer, name.empty() ? "reference" : name);
}

void QXReferenceNode::writeReferenceElement(platform::XMLWriter& writer, const std::string& name) const {
    writer.startElement(name);
    // Attributes belong to the start tag, so they have to be written before the nested link
    // element.
    writeReferenceAttributes(writer);
    writeRelatedLink(writer);
    writer.endElement();
}

void QXReferenceNode::writeReferenceAttributes(platform::XMLWriter& writer, bool withTitle) const {
    // Edits in the external copy must reach the package before valueToWrite() runs, because
    // unpacking writes the entry out and then forgets the copy.
    takeBackExternalCopy();
    writeIdentifier(writer);
    if (withTitle && !m_title.empty())
        setStringValueForAttribute(writer, m_title, "title");
    // Written also without a title, so that a reference left out of exports stays left out.
    setBoolValueForAttribute(writer, m_includeInExport, "export");
    if (m_type == QXReferenceAttachment) {
        if (m_subtype == QXAttachmentWeb)
            setBoolValueForAttribute(writer, m_htmlOpenInNewWindow, "openLinkInNewWindow");
        if (m_subtype >= QXAttachmentFolder && m_subtype <= QXAttachmentMail)
            setBoolValueForAttribute(writer, m_htmlShowAsButton, "showAsButton");
    }
    std::string target = valueToWrite();
    // The bounds keep the index inside SubtypeNames; a reference without a subtype gets no "type"
    // attribute.
    if (m_type == QXReferenceAttachment && m_subtype > QXAttachmentNone &&
        m_subtype < static_cast<int32_t>(SubtypeNames.size()))
        setStringValueForAttribute(writer, std::string(SubtypeNames[m_subtype]), "type");
    if (!target.empty())
        setStringValueForAttribute(writer, target, "target");
}

void QXReferenceNode::writeRelatedLink(platform::XMLWriter& writer) const {
    if (m_relatedLink)
        m_relatedLink->writeXMLElement(writer, "link");
}

// The target to write; packing a document's files changes the reference while it is written.
std::string QXReferenceNode::valueToWrite() const {
    // The method is const for the writer, yet packing and unpacking go through setTargetRef(), so
    // a save can register undo steps and notify observers.
    auto* self = const_cast<QXReferenceNode*>(this);
    QXDocumentNode* document = documentNode();
    const bool packed = document && document->isDocumentPacked();
    const uint32_t options = document ? document->saveOptions() : 0;
    // Files are written out only when the document is not packed and the option asks for it, so
    // packing and unpacking exclude each other within one save.
    const bool unpacking = !packed && (options & QXDocumentNode::SaveWriteOutPackedFiles);
    // Selects the attachments that stand for a file: subtypes 2 and 5 to 9. Folder, web and mail
    // attachments go on to the general rules below.
    if (m_type == QXReferenceAttachment && m_subtype >= QXAttachmentFile && m_subtype <= QXAttachmentFlash &&
        m_subtype != QXAttachmentWeb && m_subtype != QXAttachmentMail) {
        if (m_location == QXTargetFile && packed)
            self->packResource();
        else if (m_location == QXTargetLocal && unpacking)
            self->unpackResource();
        // Read after packing, so that the new target is written. If packing failed, this is still
        // the old one.
        return m_targetRef;
    }
    if (m_targetRef.empty())
        return {};
    if ((m_location == QXTargetFile || m_location == QXTargetMMC) && packed) {
        self->packResource();
        return m_targetRef;
    }
    if (m_location == QXTargetLocal && unpacking) {
        self->unpackResource();
        return m_targetRef;
    }
    if (m_location == QXTargetMMC && (options & QXDocumentNode::SavePackLinkedFiles)) {
        auto& shared = services();
        // Removing the earlier registration first keeps repeated saves from adding the folder
        // again under the same id.
        shared.removeAdditionalFolderForReferenceId(uniqueId());
        // Only the written text becomes a "file:" target, while m_targetRef keeps its "mmc:" form.
        // An item without a path falls through and is written as it stands.
        if (auto path = shared.mediaItemFilePath(targetReferenceId()))
            return "file:" + shared.addAdditionalFolderForFilePathRefId(*path, uniqueId());
    }
    return m_targetRef;
}

std::string QXReferenceNode::defaultTitle() {
    return platform::localizedString("(untitled)");
}

void QXReferenceNode::setTitle(const std::string& title) {
    setNodeProperty(*this, m_title, title, "Title", "title", &QXReferenceNode::setTitle);
}

void QXReferenceNode::setType(int32_t type) {
    setNodeProperty(*this, m_type, type, "_reference_type", "type", &QXReferenceNode::setType);
}

void QXReferenceNode::setSubtype(int32_t subtype) {
    setNodeProperty(*this, m_subtype, subtype, "_reference_subtype", "subtype", &QXReferenceNode::setSubtype);
}

void QXReferenceNode::setIncludeInExport(bool flag) {
    setNodeProperty(*this, m_includeInExport, flag, "Include In Export", "includeInExport",
                    &QXReferenceNode::setIncludeInExport);
}

void QXReferenceNode::setHtmlOpenInNewWindow(bool flag) {
    setNodeProperty(*this, m_htmlOpenInNewWindow, flag, "Open In New Window", "htmlOpenInNewWindow",
                    &QXReferenceNode::setHtmlOpenInNewWindow);
}

void QXReferenceNode::setHtmlShowAsButton(bool flag) {
    setNodeProperty(*this, m_htmlShowAsButton, flag, "Open In New Window", "htmlShowAsButton",
                    &QXReferenceNode::setHtmlShowAsButton);
}

void QXReferenceNode::setTargetRef(const std::string& target) {
    if (target == m_targetRef)
        return;
    // Undo runs through this same setter, so entries, folder and observers follow the old target
    // as well.
    registerUndo("Target Path", this, [old = m_targetRef](QXReferenceNode& node) { node.setTargetRef(old); });
    // Tested before the new target is stored, while m_location still describes the old one.
    if (m_location == QXTargetFile)
        unregisterFileFolder();
    setStoredTargetRef(target);
    if (m_location == QXTargetFile) {
        // Clears whatever is registered under this id, such as a folder added while an "mmc:"
        // target was saved, before the new one goes in.
        unregisterFileFolder();
        registerFileFolder();
    }
    notifyPropertyChange("targetRef");
}

void QXReferenceNode::setStoredTargetRef(std::string target) {
    // The old entries are released before the assignment and the new ones retained after
    // updateLocation(), because the entry names are derived from both the target and its location.
    releasePackageEntries();
    m_targetRef = std::move(target);
    updateLocation();
    retainPackageEntries();
}

std::vector<std::string> QXReferenceNode::packageEntryNames() const {
    if (m_location != QXTargetLocal)
        return {};
    // "local:Resources/a.png" yields "Resources/a.png". The prefix is certain to be there, since
    // only "local:" leads to this location.
    return {m_targetRef.substr(std::string("local:").size())};
}

void QXReferenceNode::retainPackageEntries() {
    QXDocumentNode* document = documentNode();
    // A filled list means the entries are already claimed. Reading and attaching both call this
    // method, and without the test an entry would be retained twice.
    if (!document || !m_retainedEntries.empty())
        return;
    m_retainedEntries = packageEntryNames();
    for (const std::string& name : m_retainedEntries)
        document->retainPackageEntry(name);
}

void QXReferenceNode::releasePackageEntries() {
    // Releases the names remembered at retain time, not those of the current target, so each
    // release matches its retain. The list is emptied even without a document.
    const std::vector<std::string> names = std::exchange(m_retainedEntries, {});
    if (QXDocumentNode* document = documentNode())
        for (const std::string& name : names)
            document->releasePackageEntry(name);
}

// A bare path of an existing file becomes a "file:" target.
void QXReferenceNode::updateLocation() {
    m_location = locationForTargetRef(m_targetRef);
    // Text that names no existing file stays QXTargetOther; execute() repeats the check later.
    if (m_location == QXTargetOther && !m_targetRef.empty() &&
        platform::FileManager::defaultManager().fileExists(m_targetRef)) {
        m_targetRef = "file:" + m_targetRef;
        m_location = QXTargetFile;
    }
}

void QXReferenceNode::registerFileFolder() {
    if (m_location != QXTargetFile || !documentNode())
        return;
    // The file is located first, so for one that has moved beside the document the folder where it
    // was found is registered.
    services().addAdditionalFolderForFilePathRefId(locateFileWithPath(afterFirstColon(m_targetRef)), uniqueId());
}

void QXReferenceNode::unregisterFileFolder() {
    if (documentNode())
        services().removeAdditionalFolderForReferenceId(uniqueId());
}

void QXReferenceNode::setRelatedLink(const std::shared_ptr<QXReferenceNode>& link) {
    if (link == m_relatedLink)
        return;
    // The undo step holds a shared pointer, which keeps the replaced link alive for as long as the
    // step exists.
    registerUndo("_referenceLink", this, [old = m_relatedLink](QXReferenceNode& node) { node.setRelatedLink(old); });
    // The member is exchanged before the old link loses its parent, so a call to detachChildNode()
    // for the old link no longer matches and cannot drop the new one.
    auto old = std::exchange(m_relatedLink, link);
    if (old)
        old->setParentNode(nullptr);
    if (link)
        link->setParentNode(this);
    notifyPropertyChange("link");
}

void QXReferenceNode::detachChildNode(QXNode* child) {
    // Drops the link without an undo step or a notification, unlike setRelatedLink().
    if (m_relatedLink && m_relatedLink.get() == child)
        m_relatedLink.reset();
}

std::shared_ptr<QXReferenceNode> QXReferenceNode::addRelatedLink() {
    // A link created on demand goes through the setter, so it gets its parent and can be undone.
    if (!m_relatedLink)
        setRelatedLink(std::make_shared<QXReferenceNode>());
    return m_relatedLink;
}

void QXReferenceNode::setFilePath(const std::string& path) {
    const int32_t location = locationForTargetRef(path);
    // Text with another known prefix, such as "http:", is ignored. "/a/b.txt" becomes
    // "file:/a/b.txt". The result can be dereferenced because only a URL location returns no
    // value.
    if (location == QXTargetOther || location == QXTargetFile)
        setTargetRef(*targetRefWithLocationReference(QXTargetFile, path));
}

int32_t QXReferenceNode::locationForTargetRef(const std::string& target) {
    // The comparison is case-sensitive, so "HTTP:" ends as QXTargetOther.
    for (const auto& prefix : Prefixes)
        if (target.starts_with(prefix.text))
            return prefix.location;
    return QXTargetOther;
}

std::optional<std::string> QXReferenceNode::targetRefWithLocationReference(int32_t location, const std::string& text) {
    // The only case that can return no value: text with characters that isURLText() refuses.
    if (location == QXTargetURL)
        return isURLText(text) ? std::optional<std::string>(text) : std::nullopt;
    const std::string_view prefix = prefixOfLocation(location);
    // A prefix already present is not doubled, and a location without one returns the text as
    // given.
    if (prefix.empty() || text.starts_with(prefix))
        return text;
    return std::string(prefix) + text;
}

std::string QXReferenceNode::targetReferenceId() const {
    const size_t colon = m_targetRef.find(':');
    // Unlike afterFirstColon(), a target that ends at its colon comes back whole: "mmc:" stays
    // "mmc:".
    if (colon == std::string::npos || colon + 1 == m_targetRef.size())
        return m_targetRef;
    return m_targetRef.substr(colon + 1);
}

QXTargetValue QXReferenceNode::targetValueWithDocumentNode(QXDocumentNode* document) const {
    const std::string value = afterFirstColon(m_targetRef);
    switch (m_location) {
    case QXTargetURL:
        // The scheme is part of a web address, so the whole target is returned instead of the text
        // after the colon.
        return m_targetRef;
    case QXTargetMMC:
        return std::monostate{}; // resolved by the media library
    case QXTargetBranch:
        if (document)
            if (auto branch = document->branchForId(value))
                return std::static_pointer_cast<QXNode>(branch);
        return std::monostate{};
    case QXTargetResource:
    case QXTargetCalendar:
    case QXTargetTask:
    case QXTargetRelation:
        if (document) {
            // The installed glue is asked first, and the document's services only when it finds
            // nothing.
            if (auto node = QXProjectGlue::installed().projectNodeForTarget(*document, m_location, value))
                return node;
            if (auto node = document->services().projectNodeForTarget(m_location, value))
                return node;
        }
        return std::monostate{};
    default:
        // An empty target has no value, whereas a lone "file:" gives an empty string. "mailto:"
        // targets also end here and yield the bare address.
        if (m_targetRef.empty())
            return std::monostate{};
        return value;
    }
}

std::string QXReferenceNode::iconForType(int32_t type) {
    switch (type) {
    case QXReferenceAttachment:
        return "object_link_textfile";
    case QXReferenceTextNote:
        return "object_text_note";
    case QXReferencePicture:
        return "object_picture";
    case QXReferenceConnection:
        return "object_branch_connection";
    default:
        return {};
    }
}

std::string QXReferenceNode::iconForAttachmentType(int32_t subtype) {
    static constexpr std::array<const char*, 10> Names = {
        "object_nolink",        "object_link_folder",  "object_link_file",  "object_link_web",   "object_link_mail",
        "object_link_textfile", "object_link_picture", "object_link_video", "object_link_sound", "object_link_flash"};
    // The index is the subtype, so the order must match SubtypeNames; a number outside 0 to 9
    // gives an empty name.
    if (subtype < 0 || subtype >= static_cast<int32_t>(Names.size()))
        return {};
    return Names[subtype];
}

std::string QXReferenceNode::referenceIcon() const {
    return m_type == QXReferenceAttachment ? iconForAttachmentType(m_subtype) : iconForType(m_type);
}

std::string QXReferenceNode::description() const {
    return "<" + storedId() + "> : " + m_targetRef;
}

void QXReferenceNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfReferenceNodeDidChangeProperty, this, key);
}

void QXReferenceNode::validateContent() {
    // Registering again replaces a folder noted for an earlier place of the file, as after the
    // document itself has moved.
    unregisterFileFolder();
    registerFileFolder();
    if (m_relatedLink)
        m_relatedLink->validateContent();
}

void QXReferenceNode::attachToDocumentNode(QXDocumentNode* document) {
    // The base class goes first because retaining entries and registering the folder both depend
    // on documentNode().
    QXNode::attachToDocumentNode(document);
    if (!document)
        return;
    retainPackageEntries();
    registerFileFolder();
    if (m_relatedLink)
        m_relatedLink->attachToDocumentNode(document);
    // shared_from_this() requires that the node is already owned by a shared pointer.
    if (observesDocument())
        document->addToObservers(std::static_pointer_cast<QXNode>(shared_from_this()));
}

void QXReferenceNode::detachFromDocumentNode() {
    QXDocumentNode* document = documentNode();
    if (!document)
        return;
    // Has to run while the document can still be reached, since dependedResources() reads the
    // entry through it.
    if (document->isDocumentPacked() && m_targetRef.starts_with("local:Resources/"))
        setSavedData(dependedResources());
    releasePackageEntries();
    document->removeFromObservers(this);
    if (m_location == QXTargetFile)
        unregisterFileFolder();
    if (m_relatedLink)
        m_relatedLink->detachFromDocumentNode();
    // Comes last, because the steps above still need documentNode().
    QXNode::detachFromDocumentNode();
}

void QXReferenceNode::restoreStyleAttributes() {
    if (styleAttributes().empty() || !documentNode())
        return;
    documentNode()->setStyleAttributesForNode(styleAttributes(), this);
    // The document holds the styles from here on, so the node's saved set is dropped and a second
    // call does nothing.
    clearSavedStyles();
}

void QXReferenceNode::saveStyleAttributes() {
    // A document being freed keeps no styles to hand back.
    if (QXDocumentNode* document = documentNode(); document && !document->weak_from_this().expired())
        setStyleAttributes(document->styleAttributesForNode(this));
}

std::optional<platform::Image> QXReferenceNode::imageFromTarget(std::optional<platform::Image>& cache) const {
    // Only a decoded image is cached. The placeholder is not, so a file that turns up later is
    // found by the next call.
    if (cache)
        return cache;
    auto data = targetData();
    if (data && !data->empty())
        if (auto image = platform::Image::withData(*data); image && image->size().width > 0 && image->size().height > 0)
            return cache = std::move(image);
    // The placeholder marks a target that gave no usable image. A node with neither data nor
    // target returns no value, so the caller can tell the two apart.
    if (data || !m_targetRef.empty())
        return platform::Image::named("notfound");
    return std::nullopt;
}

void QXReferenceNode::storePictureData(const platform::Data& data, const std::string& name,
                                       const std::string& savedKey) {
    // The bytes are stored before the target changes, because setTargetRef() notifies observers,
    // and they may ask for the picture at once.
    if (documentNode())
        services().setDataNamed(data, name);
    else
        savedData()[savedKey] = data;
    setTargetRef(*targetRefWithLocationReference(QXTargetLocal, name));
}
