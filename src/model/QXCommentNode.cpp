/*
 * Keeps the text of a comment or note and moves it between memory, the XML and the document's
 * package. A plain comment's text is its title; a rich note loads its text from its package entry
 * on first need through loadText() and installText(), which also fills the trimmed cache that
 * titles and counts use. setText() replaces the text, records undo and sets m_isDataDirty, and the
 * document's save notification then writes the RTF and HTML entries and clears the flag. Citation
 * changes only set m_isRefDirty; a later validation merges them into the text through setText().
 */
#include "model/QXCommentNode.h"

#include "model/QXCitationLinks.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXDocumentServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextUtilities.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/HTMLConverter.h"
#include "utilities/QXCustomXMLAttributes.h"
#include "utilities/QXStringPathExtension.h"
#include "utilities/Statistic.h"

#include <filesystem>

namespace {

// Trims the characters for which `trim` answers true from both ends.
template <class Trim> std::string trimmed(const std::string& text, Trim trim) {
    // Decoding to whole characters first lets `trim` match one that takes several bytes, such as
    // U+FFFC with three bytes in UTF-8.
    std::u32string characters;
    for (size_t offset = 0; offset < text.size();)
        characters.push_back(platform::decodeUtf8(text, offset));
    size_t first = 0, last = characters.size();
    // The bound first < last stops this loop on text made only of trimmed characters; the second
    // loop then has nothing to do and the result is empty.
    while (first < last && trim(characters[first]))
        ++first;
    while (last > first && trim(characters[last - 1]))
        --last;
    std::string result;
    for (size_t i = first; i < last; ++i)
        platform::appendUtf8(result, characters[i]);
    return result;
}

bool isSpaceOrTab(char32_t c) {
    return c == ' ' || c == '\t';
}

// U+FFFC is the object replacement character that stands for an attachment in attributed text, so
// a note holding only attachments and blanks counts as having no plain text.
bool isTextPadding(char32_t c) {
    return c == '\r' || c == '\n' || c == '\t' || c == ' ' || c == 0xFFFC;
}

// Reads a note's stored bytes: RTFD with its document attributes, else RTF (without any); bytes that this gives
// nothing for, or RTFD that fails, are read once more as whatever type the platform detects.
std::optional<platform::MutableAttributedString>
readStoredText(const platform::Data& bytes, platform::DocumentAttributes& attributes, platform::Error* error) {
    const bool rtfd = bytes.view().starts_with("rtfd");
    platform::DocumentAttributes read;
    platform::Error readError;
    auto text = platform::AttributedString::fromData(
        bytes, {rtfd ? platform::DocumentType::RTFD : platform::DocumentType::RTF, std::nullopt}, &read, &readError);
    attributes = rtfd ? read : platform::DocumentAttributes();
    // RTFD can give a text and still report an error, so both are checked. The second read
    // replaces the first result even when it gives nothing, and only its error reaches the caller;
    // the first error stays in readError.
    if (!text || (rtfd && !readError.domain.empty())) {
        read = {};
        text = platform::AttributedString::fromData(bytes, {}, &read, error);
        if (text)
            attributes = read;
    }
    return text;
}

} // namespace

QXCommentNode::QXCommentNode() {
    setStoredType(QXReferenceTextNote);
    setStoredSubtype(QXCommentRichText);
}

// Answers one shared empty object when no attributes were made, so reading them allocates nothing;
// mutableAttributes() is the way that creates them.
const platform::DocumentAttributes& QXCommentNode::attributes() const {
    static const platform::DocumentAttributes none;
    return m_attributes ? *m_attributes : none;
}

void QXCommentNode::setAttributes(const platform::DocumentAttributes& attributes) {
    mutableAttributes() = attributes;
}

platform::DocumentAttributes& QXCommentNode::mutableAttributes() {
    if (!m_attributes)
        m_attributes = std::make_unique<platform::DocumentAttributes>();
    return *m_attributes;
}

// The found-HTML target and stamp are not copied, so the copy looks for its own HTML entry at a
// save instead of relying on what the source found.
QXCommentNode::QXCommentNode(const QXCommentNode& other)
    : QXFloatingReferenceNode(other), m_text(other.m_text),
      m_attributes(other.m_attributes ? std::make_unique<platform::DocumentAttributes>(*other.m_attributes) : nullptr),
      m_textCache(other.m_textCache) {
    if (other.isPlainText())
        return;
    // The copy writes entries of its own; a source never loaded hands over its stored bytes.
    if (!m_text && !other.targetRef().empty())
        if (auto bytes = other.targetData(); bytes && !bytes->empty())
            m_text = readStoredText(*bytes, mutableAttributes(), nullptr);
    // The copy's new target has no entry behind it yet, so the text has to be marked for writing
    // or the next save would have nothing to store under that name.
    m_isDataDirty = m_text.has_value();
    // A fresh identifier under the source's location keeps the two notes from writing over each
    // other's entry. Without a source target the copy stays without one too, and writeXMLElement()
    // gives it one.
    if (!other.targetRef().empty())
        setStoredTargetRef(
            targetRefWithLocationReference(other.targetLocation(), QXDocumentNode::generateUniqueId()).value_or(""));
}

std::shared_ptr<QXNode> QXCommentNode::copy() const {
    auto node = std::make_shared<QXCommentNode>(*this);
    node->adoptCopiedChildren();
    return node;
}

// The element's name decides between plain and rich, after the base class has read the attributes
// and the title. An element with neither title nor target holds its text directly, so that text
// becomes the title and the node a plain comment, even when the element is called "note".
bool QXCommentNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXReferenceNode::readFromXMLElement(parent, element, error))
        return false;
    setStoredType(QXReferenceTextNote);
    setStoredSubtype(element.name() == "comment" ? QXCommentPlainText : QXCommentRichText);
    if (storedTitle().empty() && targetRef().empty()) {
        setStoredTitle(element.stringValue());
        setStoredSubtype(QXCommentPlainText);
    }
    readConnection(element, error);
    return true;
}

void QXCommentNode::writeXMLElement(platform::XMLWriter& writer, const std::string& name) const {
    // A rich text that has no target yet gets "local:" and the note's identifier before the
    // element is started, so that the attributes written below can name its entry. Undo is off
    // meanwhile: writing a document should leave no step for the user to take back.
    if (!isPlainText() && m_text && targetRef().empty()) {
        auto* self = const_cast<QXCommentNode*>(this);
        QXDocumentNode* document = documentNode();
        if (document)
            document->disableUndo();
        self->setTargetRef(*targetRefWithLocationReference(QXTargetLocal, uniqueId()));
        if (document)
            document->enableUndo();
    }
    writer.startElement(!name.empty() ? name : isPlainText() ? "comment" : "note");
    writeReferenceAttributes(writer, false);
    writeRelatedLink(writer);
    if (!storedTitle().empty())
        writeTextElement(writer, "title", storedTitle());
    if (connection())
        connection()->writeXMLElement(writer);
    writer.endElement();
}

std::string QXCommentNode::titleFromString(const std::string& text) {
    const std::string untitled = platform::localizedString("untitled");
    const std::string content = trimmed(text, isSpaceOrTab);
    if (content.empty())
        return untitled;
    // The whole lines holding the first ten characters.
    const size_t headEnd = platform::utf8OffsetFromUtf16Offset(content, 10);
    size_t lineEnd = headEnd;
    // A head that already ends in a line break stops there, since searching on would pull in the
    // next line. Otherwise the line is completed: for "Plan\nBuy milk and eggs\nCall" the first
    // ten characters end at "Buy m", the next break is at offset 22, and the title becomes "Plan
    // Buy milk and eggs".
    if (headEnd > 0 && headEnd < content.size() && content[headEnd - 1] != '\n' && content[headEnd - 1] != '\r')
        lineEnd = content.find_first_of("\r\n", headEnd);
    std::string lines = content.substr(0, lineEnd == std::string::npos ? content.size() : lineEnd);
    lines = platform::substringWithRange(lines, {0, 30});
    const std::string title = trimmed(stringByReplacingLineEndingsWithSpace(lines), isSpaceOrTab);
    return title.empty() ? untitled : title;
}

// --- Text ---

bool QXCommentNode::loadText() {
    // A missing or empty entry counts as a loaded empty text. Unreadable bytes leave m_text unset,
    // so the note still counts as not loaded, the next request tries again, and the check for a
    // missing HTML entry at a save does not mark it for writing.
    auto bytes = targetData();
    if (!bytes || bytes->empty()) {
        installText(platform::AttributedString());
        return true;
    }
    platform::Error error;
    auto text = readStoredText(*bytes, mutableAttributes(), &error);
    if (!text) {
        platform::log("The text of note \"" + storedTitle() + "\" cannot be read: " + error.localizedDescription());
        return false;
    }
    installText(*text);
    return true;
}

// Replaces the text and its trimmed cache together; the two must not drift apart, because titles
// and counts read the cache. A text of nothing but padding leaves the cache unset. No flag is set
// and nobody is told, which is why loading can use it as well.
void QXCommentNode::installText(const platform::AttributedString& text) {
    m_text = platform::MutableAttributedString(text);
    const std::string plain = trimmed(text.string(), isTextPadding);
    m_textCache = plain.empty() ? std::nullopt : std::optional<std::string>(plain);
}

// An unreadable note answers an empty text here without keeping it, so a caller cannot tell it
// from an empty one; isLoaded() can.
platform::AttributedString QXCommentNode::text() {
    if (isPlainText())
        return platform::AttributedString(storedTitle());
    if (!m_text && !loadText())
        return {};
    return *m_text;
}

void QXCommentNode::setText(const platform::AttributedString& text) {
    if (isPlainText()) {
        setTitle(text.string());
        return;
    }
    // The stored text is read first, so that undo gives it back rather than an empty note.
    if (!m_text && !loadText())
        m_text.emplace();
    // An equal text ends here, before any undo step, dirty flag or announcement.
    if (*m_text == text)
        return;
    // The old text is copied before installText() replaces it. Undo goes through setText() again,
    // which records the opposite step and marks the note for writing once more.
    registerUndo("Text Note", this,
                 [old = platform::AttributedString(*m_text)](QXCommentNode& node) { node.setText(old); });
    installText(text);
    // The title follows each change of the text. It is made from the trimmed cache, so a blank
    // text gives the localized "untitled".
    setStoredTitle(titleFromString(m_textCache.value_or(std::string())));
    m_isDataDirty = true;
    notifyPropertyChange("text");
}

std::optional<std::string> QXCommentNode::textString() const {
    if (isPlainText() || !m_text)
        return std::nullopt;
    return m_text->string();
}

void QXCommentNode::setTextString(const std::string& text) {
    setText(platform::AttributedString(text));
}

// A title made from the text is stored without an undo step: reading a note changes nothing.
std::string QXCommentNode::title() {
    if (isPlainText() || !storedTitle().empty())
        return storedTitle();
    // text() may load the note here. A blank text takes the localized "Text Note" as its title,
    // where setText() would store "untitled".
    std::string plain = text().string();
    if (trimmed(plain, isTextPadding).empty())
        plain = platform::localizedString("Text Note");
    setStoredTitle(titleFromString(plain));
    return storedTitle();
}

// --- Connection ---

void QXCommentNode::setFloatingTargetNode(QXNode* node) {
    addConnection()->setTargetNode(node);
}

// --- Package entries ---

std::string QXCommentNode::RTFRepresentationName() const {
    // Only "local:" targets name entries: a note never writes over a path outside its package.
    if (targetLocation() != QXTargetLocal)
        return {};
    return targetRef().substr(std::string("local:").size());
}

std::string QXCommentNode::HTMLRepresentationName() const {
    if (targetLocation() != QXTargetLocal)
        return {};
    // The body's entry with its extension, if any, replaced by "html", as std::filesystem replaces it: the
    // extension begins at the file name's last dot, unless that is its first character or the name is "..".
    std::string_view name = std::string_view(targetRef()).substr(std::string_view("local:").size());
    if (name.empty())
        return {};
    // Without a slash rfind() gives npos, and adding 1 wraps it to 0, the start of the name. For
    // "notes.d/text.rtfd" start is 8 and the dot is at 4 within the file name, so 12 characters
    // stay and the result is "notes.d/text.html"; the dot in the folder name is not touched. A
    // name such as ".rtf" keeps its leading dot and becomes ".rtf.html".
    const size_t start = name.rfind('/') + 1;
    if (const std::string_view file = name.substr(start); file != "..")
        if (const size_t dot = file.rfind('.'); dot != std::string_view::npos && dot > 0)
            name = name.substr(0, start + dot);
    std::string html;
    html.reserve(name.size() + 5);
    return html.append(name).append(".html");
}

std::vector<std::string> QXCommentNode::packageEntryNames() const {
    std::string body = RTFRepresentationName();
    if (body.empty())
        return {};
    std::vector<std::string> names;
    names.reserve(2);
    names.push_back(std::move(body));
    names.push_back(HTMLRepresentationName());
    return names;
}

std::optional<platform::Data> QXCommentNode::HTMLRepresentation() const {
    const std::string name = HTMLRepresentationName();
    if (name.empty() || !documentNode())
        return std::nullopt;
    return services().dataNamed(name);
}

// Without a loaded text, or when the conversion gives nothing, the HTML entry is removed rather
// than left showing an older text. A later save of the unchanged note then finds it missing and
// tries to write both entries again.
void QXCommentNode::updateHTMLRepresentation() {
    const std::string name = HTMLRepresentationName();
    if (name.empty() || !documentNode())
        return;
    auto html = m_text ? htmlWithEncoding(*m_text, platform::StringEncoding::UTF8, false, true) : std::nullopt;
    if (html)
        services().setDataNamed(*html, name);
    else
        services().removeDataNamed(name);
}

// Despite its name this is also the notice of a save without error: a null error or one with an
// empty domain goes on to write, a real error returns and leaves the note dirty for the next
// attempt.
void QXCommentNode::notifiedOfDocumentNodeSaveError(QXDocumentNode* document, platform::Error* error) {
    if (isPlainText() || document != documentNode() || (error && !error->domain.empty()))
        return;
    if (!m_isDataDirty) {
        // An unchanged note is still written when its HTML entry is missing. The lookup is skipped
        // while stamp and target are the same as when the entry was last found; a stamp of 0 never
        // counts as a match, so it looks each time.
        const uint64_t stamp = services().keptEntriesStamp();
        if (stamp == 0 || stamp != m_foundHTMLStamp || targetRef() != m_foundHTMLTarget) {
            const std::string htmlName = HTMLRepresentationName();
            if (htmlName.empty() || !services().hasDataNamed(htmlName)) {
                if (!m_text)
                    loadText();
                m_isDataDirty = m_text.has_value();
                m_foundHTMLStamp = 0;
            } else {
                m_foundHTMLStamp = stamp;
                m_foundHTMLTarget = targetRef();
            }
        }
    }
    if (!m_isDataDirty)
        return;
    // Merging can replace the text through setText(), so it comes before the entries are written.
    // The dirty flag it sets is cleared at the end with the rest.
    validateCitations();
    if (const std::string name = RTFRepresentationName(); !name.empty()) {
        if (m_text && !m_text->empty()) {
            // A failed conversion leaves the previous entry.
            if (auto rtf = m_text->RTFFromRange(m_text->fullRange(), attributes()); !rtf.empty())
                services().setDataNamed(rtf, name);
        } else {
            services().removeDataNamed(name);
        }
        updateHTMLRepresentation();
    }
    m_isDataDirty = false;
}

// --- Citations ---

void QXCommentNode::validateCitationsWithInsertPositionForce(int64_t position, bool force) {
    // Only a dirty or forced note goes on. A negative position means no place for a new citation
    // and is passed as QXCitationEntry::None.
    if (!force && !m_isRefDirty)
        return;
    if (!isPlainText() && documentNode()) {
        const platform::AttributedString current = text();
        const platform::AttributedString merged = attributedStringMergeCitationsFromReference(
            current, *this, position < 0 ? QXCitationEntry::None : static_cast<size_t>(position));
        // An unchanged merge is not set, so checking citations by itself does not load the user's
        // undo list with steps.
        if (!(merged == current))
            setText(merged);
    }
    m_isRefDirty = false;
}

void QXCommentNode::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* /*document*/, const std::string& key) {
    // The cache is set only for a loaded text with something visible in it, so notes not read yet
    // or blank are not marked by these document changes.
    if (!isPlainText() && m_textCache && targetLocation() == QXTargetLocal &&
        (key == "citations" || key == "bibliographySources"))
        m_isRefDirty = true;
}

void QXCommentNode::notifiedOfBibliographySourceNodeDidChangeProperty(QXBibliographySourceNode* source,
                                                                      const std::string& /*key*/) {
    if (source)
        m_isRefDirty = true;
}

void QXCommentNode::notifiedOfCitationNodeDidChangeProperty(QXCitationNode* citation, const std::string& /*key*/) {
    if (citation)
        m_isRefDirty = true;
}

// --- Membership and announcements ---

void QXCommentNode::notifyPropertyChange(const std::string& key) {
    QXReferenceNode::notifyPropertyChange(key);
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfCommentNodeDidChangeProperty, this, key);
}

// --- Statistics ---

std::string QXCommentNode::countedString() const {
    if (isPlainText())
        return storedTitle();
    // The trimmed cache spares a load and leaves outer blanks and attachment characters out of the
    // counts. Without it the note is loaded if needed; a text made only of padding is then counted
    // as it stands.
    if (m_textCache)
        return *m_textCache;
    return const_cast<QXCommentNode*>(this)->text().string();
}

int64_t QXCommentNode::countOfWords() const {
    return ::countOfWords(countedString());
}

int64_t QXCommentNode::countOfChars() const {
    return ::countOfChars(countedString());
}

int64_t QXCommentNode::countOfCharsNoSpaces() const {
    return ::countOfCharsNoSpaces(countedString());
}
