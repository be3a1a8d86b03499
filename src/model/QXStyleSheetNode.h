#pragma once

#include "model/QXNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/TextHash.h"
#include "platform/xml/XMLDocument.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QXLayoutNode;
struct QXTextAttributes;

// Layout names: the layout nodes of a document and their sheets' package entries (name + ".styles.xml").
inline const std::string QXLayoutMindMapName = "mindmap";
inline const std::string QXLayoutTopDownName = "topdown";
inline const std::string QXLayoutTopDownRightName = "topdownright";
inline const std::string QXLayoutLeftRightName = "leftright";
inline const std::string QXLayoutRightLeftName = "rightleft";
inline const std::string QXLayoutOutlineName = "outline";
inline const std::string QXLayoutTimelineName = "timeline";
inline const std::string QXLayoutGanttName = "gantt";
// Sheet names.
inline const std::string QXStyleSheetDocumentName = "document";
inline const std::string QXStyleSheetSharedName = "shared";
inline const std::string QXStyleSheetMindMapName = QXLayoutMindMapName;
inline const std::string QXStyleSheetTopDownName = QXLayoutTopDownName;
inline const std::string QXStyleSheetTopDownRightName = QXLayoutTopDownRightName;
inline const std::string QXStyleSheetLeftRightName = QXLayoutLeftRightName;
inline const std::string QXStyleSheetRightLeftName = QXLayoutRightLeftName;
inline const std::string QXStyleSheetOutlineName = QXLayoutOutlineName;
inline const std::string QXStyleSheetTimelineName = QXLayoutTimelineName;
inline const std::string QXStyleSheetGanttName = QXLayoutGanttName;

// Master style indices. A style's type is its own index; its master index names the style it inherits from.
enum QXStyleType : int32_t {
    QXStyleType_None = 0,
    QXStyleType_Canvas,
    QXStyleType_RootBranch,
    QXStyleType_MainBranch,
    QXStyleType_SubBranch,
    QXStyleType_SubSubBranch,
    QXStyleType_SubSubSubBranch,
    QXStyleType_Picture,
    QXStyleType_Comment,
    QXStyleType_Connection,
    QXStyleType_Last
};

// The styles of one scope: ten master styles (index 0 ends every chain; "canvas" to "connection" are 1 to 9)
// and one custom style per node, keyed by the node's identifier. A document has a document sheet, a sheet
// shared by the five map layouts, and one sheet per layout node, whose master sheet is the document sheet.
// The sheet answers which value a key has for a style, reads and writes the "styles" element, and sends one
// pass of "master" change messages from its custom styles, on the next run-loop turn, when masters change.
class QXStyleSheetNode final : public QXNode {
public:
    QXStyleSheetNode();
    QXStyleSheetNode(const QXStyleSheetNode&) = delete;
    ~QXStyleSheetNode() override;
    void setParentNode(QXNode* parent) override;

    // The element names of the masters, by index ("" for 0).
    static const std::array<std::string, QXStyleType_Last>& masterNames();
    // The master index each master inherits from.
    static int32_t masterOfType(int32_t type);

    // The sheet of a package entry (`xmlName` + ".xml"): read from the document's entry when it has one, else
    // empty; when its "canvas" and "rootbranch" masters are both empty, the masters of the shipped resource
    // `xmlName`.xml are applied. Null when the entry holds a "styles" element that cannot be read.
    static std::shared_ptr<QXStyleSheetNode> withDocumentParentXmlName(QXDocumentNode* document, QXNode* parent,
                                                                       const std::string& xmlName);
    // A free sheet (masters only) read from "styles" XML bytes; null for empty or unreadable bytes.
    static std::shared_ptr<QXStyleSheetNode> styleSheetFromData(const platform::Data& data);

    static std::shared_ptr<QXStyleSheetNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                  platform::Error* error = nullptr) {
        return readNode<QXStyleSheetNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override;
    // The element as the root of a UTF-8 document naming the schema "styles.xsd".
    platform::XMLDocument XMLDocument() const;
    bool isLoading() const { return m_loading; }

    // Styles. Masters are made on first need; custom styles on first request for their node.
    std::shared_ptr<QXStyleNode> styleForMaster(int32_t type);
    std::shared_ptr<QXStyleNode> styleForNode(QXNode* node);
    // The node's style as styleForNode answers it, except that a branch without a custom style is answered a
    // detached style (the same one while something holds it), which the sheet keeps only once a value is stored
    // through it: laying out and drawing a map adds nothing to its sheet.
    std::shared_ptr<QXStyleNode> lookupStyleForNode(QXNode* node);
    std::shared_ptr<QXStyleNode> styleForRefId(const std::string& identifier);
    // The custom style kept for the identifier, or null; makes nothing.
    std::shared_ptr<QXStyleNode> existingStyleForRefId(const std::string& identifier) const;
    const std::unordered_map<std::string, std::shared_ptr<QXStyleNode>>& customStyles() const { return m_styles; }
    // The custom styles in ascending order of their ref ids.
    std::vector<std::pair<std::string, std::shared_ptr<QXStyleNode>>> sortedStyles() const;
    const std::vector<std::shared_ptr<QXStyleNode>>& masters() const { return m_masters; }
    void clearStyleForNode(QXNode* node);
    void removeAllCustomStyles();
    // Replaces the masters (exactly ten, else fresh empty ones), undoable as "Apply Style".
    void setMasters(const std::vector<std::shared_ptr<QXStyleNode>>& masters);
    // setMasters with copies of the other sheet's masters when it has ten.
    void applyMasterStyle(const QXStyleSheetNode& other);
    // Adds the other sheet's master values to copies of this sheet's masters, the other's winning.
    void mergeMasterStyle(const QXStyleSheetNode& other);
    QXStyleSheetNode* masterStyleSheet() const { return m_master.lock().get(); }
    // The value the style inherits: its own, its document-sheet style's, this sheet's document style's, then
    // per master level this sheet's master before the master sheet's.
    std::optional<QXStyleValue> attributeForStyle(std::string_view key, const QXStyleNode& style);

    // Counts changes to the custom styles sheets keep and to how sheets hang together (made, moved, attached,
    // gone). With QXStyleNode::valuesEpoch it bounds what is remembered of inherited values.
    static uint64_t sheetsEpoch() { return s_sheetsEpoch; }
    // Whether no sheet this one reads through (the shared sheet of its map layout, the document sheet) keeps a
    // style for the identifier: a custom style of this sheet without values of its own then reads exactly what
    // inheritedAttribute answers for its master index.
    bool othersKeepNoStyleFor(const std::string& identifier);
    // The value such a style inherits: for keys the map layouts share, the shared sheet's document style and
    // masters, then this sheet's document style and masters from the master index on. Remembered per master index
    // and key until a style value or the sheets change.
    const QXStyleValue* inheritedAttribute(std::string_view key, int32_t master);
    // showsAnyInfo of such a style, remembered the same way. Asked for every branch laid out: a remembered answer
    // is given inline.
    bool inheritedShowsAnyInfo(int32_t master) {
        if (master >= 0 && master < QXStyleType_Last && inheritedAnswersCurrent() && m_inheritedShowsInfo[master] != 0)
            return m_inheritedShowsInfo[master] > 0;
        return findInheritedShowsAnyInfo(master);
    }
    // branchTextAttributes of such a style, remembered the same way (one copy per master, shared): `read` reads
    // them when they are not known. Asked for every title laid out: a remembered copy is given inline.
    std::shared_ptr<const QXTextAttributes> inheritedBranchTextAttributes(int32_t master,
                                                                          const std::function<QXTextAttributes()>& read) {
        if (master >= 0 && master < QXStyleType_Last && inheritedAnswersCurrent() && m_inheritedBranchText[master])
            return m_inheritedBranchText[master];
        return findInheritedBranchTextAttributes(master, read);
    }
    // The master index of the style lookupStyleForNode answers for the node when that style would be a detached
    // one reading what inheritedAttribute answers (a branch for which neither this sheet nor those it reads through
    // keep a style, and none is held); none otherwise. Makes no style.
    std::optional<int32_t> inheritedMasterForNode(QXNode* node);
    QXStyleSheetNode* sharedStyleSheet() const;
    QXStyleSheetNode* sharedStyleSheetForAttribute(const std::string& key) const;
    std::shared_ptr<QXStyleNode> sharedStyleForRefId(const std::string& identifier) const;
    std::shared_ptr<QXStyleNode> sharedStyleForRefIdAttribute(const std::string& identifier,
                                                              const std::string& key) const;
    // The layout node this sheet belongs to, or null.
    QXLayoutNode* layoutNode() const;

    // Queues one pass of "master" messages from the custom styles.
    void postUpdateAllCustomStyles();
    void _resetStyleForNode(QXNode* node);

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode* style, const std::string& property) override;

private:
    friend class QXStyleNode;
    void _updateAllCustomStyles();
    void _resetMasters();
    // setMasters without its undo and without telling the custom styles.
    void replaceMasters(const std::vector<std::shared_ptr<QXStyleNode>>& masters);
    // For a sheet being built: this sheet's masters that carry values and copies of the defaults' masters for the
    // others.
    void fillEmptyMasters(const QXStyleSheetNode& defaults);
    static void _resetStyleForNode(QXStyleNode& style, QXNode* node);
    // The master index _resetStyleForNode gives the node's style, or `kept` where it leaves the index as it is.
    static int32_t masterForNode(QXNode* node, int32_t kept);
    std::shared_ptr<QXStyleNode> makeCustomStyle(const std::string& identifier);
    // Attaches a detached style as its node's custom style, telling no observer (it holds no values yet).
    void adoptCustomStyle(const std::shared_ptr<QXStyleNode>& style);
    // Counts the changes detached styles depend on: custom styles added or dropped, branches changing level.
    uint64_t generation() const { return m_generation; }
    // Detaches and forgets every master and custom style.
    void releaseStyles();

    std::vector<std::shared_ptr<QXStyleNode>> m_masters;
    // Looked up for every branch that moves or changes level: hashed, sorted only where order shows.
    std::unordered_map<std::string, std::shared_ptr<QXStyleNode>> m_styles;
    // Keeps the style as the custom style of the identifier.
    void keepStyle(const std::string& identifier, const std::shared_ptr<QXStyleNode>& style);
    // Two bits per identifier kept, from the last bytes of its text: a style is looked for, for every branch laid
    // out, in sheets that keep none for most of them. Cleared only with all the styles.
    static constexpr size_t RefFilterSize = 10;
    using RefFilterBits = std::pair<size_t, size_t>;
    std::array<uint64_t, (size_t(1) << RefFilterSize) / 64> m_refFilter{};
    // The custom style kept for the identifier, or null; holds no count. `bits` are the identifier's.
    const std::shared_ptr<QXStyleNode>* keptStyle(const std::string& identifier) const {
        return keptStyle(identifier, refFilterBits(identifier));
    }
    const std::shared_ptr<QXStyleNode>* keptStyle(const std::string& identifier, RefFilterBits bits) const {
        return mayKeepStyle(bits) ? findKeptStyle(identifier) : nullptr;
    }
    const std::shared_ptr<QXStyleNode>* findKeptStyle(const std::string& identifier) const;
    // othersKeepNoStyleFor with the identifier's filter bits.
    bool othersKeepNoStyleFor(const std::string& identifier, RefFilterBits bits);
    // Whether this sheet or one othersKeepNoStyleFor looks in may keep a style for an identifier of the bits: the
    // filters alone rule out most identifiers, without a call.
    bool readSheetsMayKeepStyle(RefFilterBits bits) {
        if (mayKeepStyle(bits))
            return true;
        const ReadThrough& sheets = readThrough();
        if (sheets.master && sheets.master->mayKeepStyle(bits))
            return true;
        return sheets.shared && (sheets.sharedMissing || sheets.sharedSheet->mayKeepStyle(bits) ||
                                 (sheets.sharedMaster && sheets.sharedMaster->mayKeepStyle(bits)));
    }
    static RefFilterBits refFilterBits(std::string_view identifier) {
        // The last eight bytes, read as one word for the usual identifiers (bracketed UUIDs).
        uint64_t tail = 0;
        if (identifier.size() >= sizeof tail)
            std::memcpy(&tail, identifier.data() + identifier.size() - sizeof tail, sizeof tail);
        else
            std::memcpy(&tail, identifier.data(), identifier.size());
        const uint64_t hash = (tail ^ identifier.size()) * 0x9E3779B97F4A7C15ull;
        constexpr size_t mask = (size_t(1) << RefFilterSize) - 1;
        return {size_t(hash >> (64 - RefFilterSize)), size_t(hash >> (64 - 2 * RefFilterSize)) & mask};
    }
    bool mayKeepStyle(RefFilterBits bits) const {
        const auto [first, second] = bits;
        return (m_refFilter[first / 64] >> (first % 64) & 1) && (m_refFilter[second / 64] >> (second % 64) & 1);
    }
    // Whether a shared pointer holds the sheet: known for good once it does, as one holds it from its making until
    // it ends.
    bool isHeld() const {
        if (!m_held)
            m_held = !weak_from_this().expired();
        return m_held;
    }
    mutable bool m_held = false;
    // The document's style, asked for by every value a style does not hold: found again after m_styles changed.
    QXStyleNode* documentStyle(const std::string& documentId) const;
    void stylesDidChange() {
        m_documentStyleKnown = false;
        ++m_generation;
        sheetsDidChange();
    }
    static void sheetsDidChange() {
        ++s_sheetsEpoch;
        ++QXStyleNode::s_answersEpoch;
    }
    inline static uint64_t s_sheetsEpoch = 0;
    uint64_t m_generation = 0;
    // The detached styles answered for branches while something holds them: kept by the branch, or here, by
    // branch, when the branch keeps another sheet's.
    std::unordered_map<const QXNode*, std::weak_ptr<QXStyleNode>> m_detachedStyles;
    uint64_t m_detachedRelease = 0; // counts releaseDetachedStyles
    size_t m_detachedSweep = 1024;  // the count at which forgotten ones are next let go
    // The detached style answered for the node while something holds it, or null.
    std::shared_ptr<QXStyleNode> heldDetachedStyle(const QXNode* node, const std::string& identifier) const;
    // Whether the style was answered by this sheet as detached, since it last forgot its detached styles.
    bool answeredDetached(const QXStyleNode& style) const;
    // Forgets the detached styles (those still held keep reading through the sheet).
    void releaseDetachedStyles();
    mutable std::string m_documentStyleId;
    mutable QXStyleNode* m_documentStyle = nullptr;
    mutable bool m_documentStyleKnown = false;
    std::weak_ptr<QXStyleSheetNode> m_master;
    // The value a key has in the masters from a master index on (this sheet's, then the master sheet's, up the
    // chain), or null.
    const QXStyleValue* masterAttribute(std::string_view key, int32_t master, QXStyleSheetNode* masterSheet) const;
    // attributeForStyle's answer where it stands in the sheets, or null.
    const QXStyleValue* valueForStyle(std::string_view key, const QXStyleNode& style);
    // What any style of the master index falls back on here: the document style's value, then the masters'.
    const QXStyleValue* fallbackValue(std::string_view key, int32_t master, QXStyleSheetNode* masterSheet);
    // The inherited answers, emptied when the epochs moved on since they were given.
    // The sheets othersKeepNoStyleFor looks in, as of a sheets epoch: the master sheet, then, for a map layout's
    // sheet, its shared sheet and that sheet's master where it is another one.
    struct ReadThrough {
        uint64_t epoch = UINT64_MAX;
        QXStyleSheetNode* master = nullptr;
        bool shared = false;       // whether a shared sheet is read through
        bool sharedMissing = false; // the shared sheet is not made yet: the answer is no
        QXStyleSheetNode* sharedSheet = nullptr;
        QXStyleSheetNode* sharedMaster = nullptr;
    };
    ReadThrough m_readThrough;
    const ReadThrough& readThrough() { return m_readThrough.epoch == s_sheetsEpoch ? m_readThrough : findReadThrough(); }
    const ReadThrough& findReadThrough();
    bool inheritedAnswersCurrent() const {
        return m_inheritedValuesEpoch == QXStyleNode::valuesEpoch() && m_inheritedSheetsEpoch == s_sheetsEpoch;
    }
    void checkInheritedAnswers() {
        if (!inheritedAnswersCurrent())
            forgetInheritedAnswers();
    }
    bool findInheritedShowsAnyInfo(int32_t master);
    std::shared_ptr<const QXTextAttributes>
    findInheritedBranchTextAttributes(int32_t master, const std::function<QXTextAttributes()>& read);
    void forgetInheritedAnswers();
    std::vector<platform::TextMap<const QXStyleValue*>> m_inheritedAnswers;
    // The answers last given, in slots chosen by where the asked key lies and by its master index rather than by
    // hashing its text: the getters ask with the same literal keys for every cell. A slot answers only a key of
    // the same text.
    struct RecentAnswer {
        const std::string* key = nullptr; // the remembered key, in m_inheritedAnswers
        int32_t master = -1;
        const QXStyleValue* value = nullptr;
    };
    static constexpr int RecentAnswersBits = 8;
    std::array<RecentAnswer, size_t(1) << RecentAnswersBits> m_recentAnswers{};
    static size_t recentSlot(std::string_view key, int32_t master) {
        const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(key.data())) ^ (uint64_t(master) << 56) ^
                              (uint64_t(key.size()) << 48);
        return size_t((bits * 0x9E3779B97F4A7C15ull) >> (64 - RecentAnswersBits));
    }
    std::array<int8_t, QXStyleType_Last> m_inheritedShowsInfo{}; // 0 unknown, 1 shows, -1 does not
    std::array<std::shared_ptr<const QXTextAttributes>, QXStyleType_Last> m_inheritedBranchText;
    uint64_t m_inheritedValuesEpoch = UINT64_MAX;
    uint64_t m_inheritedSheetsEpoch = UINT64_MAX;
    // Those answers by first master index, as of a values epoch and master sheet.
    std::vector<platform::TextMap<const QXStyleValue*>> m_mastersAnswers;
    uint64_t m_mastersEpoch = UINT64_MAX;
    const QXStyleSheetNode* m_mastersSheet = nullptr;
    bool m_loading = false;
    bool m_updateStylesPosted = false;
};
