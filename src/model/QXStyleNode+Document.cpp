/*
 * Defines the attributes that concern a whole document: page, layout, printing, numbering,
 * currency and task defaults. Most are plain key accessors, but several currency and task settings
 * fall back to the user's preferences, so an unset key can read differently from one user to the
 * next. The page colour is tied to the document's own style sheet. Branch numbers are produced
 * here too: the numbering attribute is written out as a string of digits, each picks the style for
 * one level, and the parts of the numbered ancestors are joined from the top down.
 */
#include "model/QXStyleNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXStyleKeyAccessors.h"
#include "model/QXStyleSheetNode.h"
#include "model/QXStyledBranch.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <vector>

namespace {

// These keys are named because getter and setter are written out by hand and must use the same
// text.
const std::string PageColorKey = "document.bgcolor";
const std::string CurrencySymbolKey = "document.currency.symbol";
const std::string EffortDrivenKey = "document.defaulttask.effortdriven";
// Letters are written up to this many per level part.
constexpr int MaxLetters = 41;

// Asks the preferences anew at each call, so a change there shows at once in every attribute that
// is unset.
int64_t userDefaultInteger(const std::string& key) {
    return platform::UserDefaults::standardUserDefaults().integerForKey(key);
}

// Roman numerals with the given letters for 1, 5, 10, 50, 100, 500 and 1000 ("ivxlcdm"); thousands repeat the
// last letter, at most MaxLetters times.
std::string romanNumeral(int64_t value, const char* letters) {
    std::string text;
    // Roman numerals have no zero or negative form, so such values give an empty text.
    if (value < 1)
        return text;
    for (int64_t thousands = std::min<int64_t>(value / 1000, MaxLetters); thousands > 0; --thousands)
        text += letters[6];
    // The thousands are already written; what remains has one digit for each of hundreds, tens and
    // ones.
    value %= 1000;
    for (int position = 2; position >= 0; --position) {
        int64_t scale = position == 2 ? 100 : position == 1 ? 10 : 1;
        int digit = static_cast<int>(value / scale % 10);
        // Each place uses three neighbouring letters: hundreds take c, d and m, tens x, l and c,
        // ones i, v and x.
        char one = letters[position * 2], five = letters[position * 2 + 1], ten = letters[position * 2 + 2];
        // One pattern per decimal digit, where T stands for the ten of that place: 4 is "15" and 9
        // is "1T". Thus 1994 gives m, then cm, xc and iv.
        static const char* const forms[] = {"", "1", "11", "111", "15", "5", "51", "511", "5111", "1T"};
        for (const char* c = forms[digit]; *c; ++c)
            text += *c == '1' ? one : *c == '5' ? five : ten;
    }
    return text;
}

// The bijective base-26 form of a 0-based index: 0 a, 25 z, 26 aa.
std::string letterNumeral(int64_t index, char first) {
    std::string text;
    // Letters come out last first and are put in front. Index 27 starts as 28: 27 % 26 = 1 gives
    // b, then 27 / 26 = 1 gives a, together "ab". Subtracting one each time is needed because this
    // system has no zero digit.
    for (uint64_t rest = static_cast<uint64_t>(index) + 1; rest > 0 && text.size() < MaxLetters; rest = (rest - 1) / 26)
        text.insert(text.begin(), static_cast<char>(first + (rest - 1) % 26));
    return text;
}

// The part of one level: `depth` is the branch's depth below the start level, `index` its 0-based place.
std::string levelPart(char digit, int64_t depth, int64_t index) {
    // Places count from 0 inside the program and from 1 in what the reader sees.
    const std::string decimal = std::to_string(index + 1);
    switch (digit) {
    case '1':
        return decimal;
    case '2':
        return romanNumeral(index + 1, "ivxlcdm");
    case '3':
        return romanNumeral(index + 1, "IVXLCDM");
    case '4':
        return letterNumeral(index, 'a');
    case '5':
        return letterNumeral(index, 'A');
    case '6':
        // Cycles by depth through decimal, small letters and small roman numerals, so depth 3 is
        // decimal again. The depth must not be negative, as it indexes the string. The chosen
        // digit is below 6, so the call goes one step deep.
        return levelPart("142"[depth % 3], depth, index);
    case '7':
        // The same with four steps: large roman numerals, large letters, decimal, small letters.
        return levelPart("3514"[depth % 4], depth, index);
    default:
        // An unknown digit, 0 among them, gives an empty part; the caller still adds its dot.
        return {};
    }
}

} // namespace

std::optional<platform::Color> QXStyleNode::documentPageColor() const {
    QXDocumentNode* document = documentNode();
    // Compares the sheets by identity: only a style that belongs to the document's current sheet
    // speaks for the page, and others report white.
    if (!document || styleSheet() != document->styleSheet().get())
        return platform::Color::whiteColor();
    return colorValueForAttributeDefaults(PageColorKey, platform::Color::whiteColor());
}

void QXStyleNode::setDocumentPageColor(const platform::Color& color) {
    QXDocumentNode* document = documentNode();
    // The same condition as in the getter, so a style that could not read the colour back does not
    // write it; the call then has no effect.
    if (!document || styleSheet() != document->styleSheet().get())
        return;
    // A page is stored opaque: a half-transparent red becomes full red.
    platform::Color opaque = color.alphaComponent() == 1 ? color : color.withAlpha(1);
    setColorValueForAttributeDefaults(opaque, PageColorKey, platform::Color::whiteColor());
}

QX_STYLE_STRING_KEY(documentPageTile, setDocumentPageTile, "document.bgtile")
QX_STYLE_STRING_KEY(documentBaseStyle, setDocumentBaseStyle, "document.style")

void QXStyleNode::setDocumentWordWrap(bool value) {
    setBoolValueForAttributeDefaults(value, DocumentWordWrapKey, DocumentWordWrapDefault);
}

QX_STYLE_FLOAT_KEY(documentGapVertical, setDocumentGapVertical, "document.gap.vertical", 24)
QX_STYLE_FLOAT_KEY(documentGapHorizontal, setDocumentGapHorizontal, "document.gap.horizontal", 24)

void QXStyleNode::setDocumentBranchMinLength(float value) {
    setFloatValueForAttributeDefaults(value, DocumentBranchMinLengthKey, DocumentBranchMinLengthDefault);
}

// A default of true is passed to the store as a real default, whereas false becomes none.
QX_STYLE_BOOL_KEY(documentShowsBranchConnections, setDocumentShowsBranchConnections, "document.connections.show", true)
QX_STYLE_CODE_KEY(int32_t, documentLayout, setDocumentLayout, "document.layout", 0)
QX_STYLE_INTEGER_KEY(documentLayoutOrientation, setDocumentLayoutOrientation, "document.layout.orientation", 0)
QX_STYLE_BOOL_KEY(documentLayoutCustom, setDocumentLayoutCustom, "document.layout.custom", false)
QX_STYLE_BOOL_KEY(documentLayoutCompact, setDocumentLayoutCompact, "document.layout.compact", false)
QX_STYLE_BOOL_KEY(documentLayoutTimelineLevelDisplay, setDocumentLayoutTimelineLevelDisplay,
                  "document.layout.timeline.leveldisplay", false)
QX_STYLE_BOOL_KEY(documentLayoutTimelineShowTitle, setDocumentLayoutTimelineShowTitle,
                  "document.layout.timeline.show.title", true)
QX_STYLE_BOOL_KEY(documentLayoutTimelineShowDurationBars, setDocumentLayoutTimelineShowDurationBars,
                  "document.layout.timeline.show.durationbars", true)
QX_STYLE_BOOL_KEY(documentLayoutTimelineShowTimeBreaks, setDocumentLayoutTimelineShowTimeBreaks,
                  "document.layout.timeline.show.timebreaks", false)

int32_t QXStyleNode::documentLayoutTimelineScale() const {
    // Differs on purpose from the 0 the setter passes: zero means no default there, so a scale of
    // 1000 set by the user is handed on like any other number.
    return intValueForAttributeDefaults(QXStyleKey("document.layout.timeline.scale"), 1000);
}

// Stored as given; compared with inherited values only.
void QXStyleNode::setDocumentLayoutTimelineScale(int32_t value) {
    setIntValueForAttributeDefaults(value, "document.layout.timeline.scale", 0);
}

QX_STYLE_CODE_KEY(uint32_t, printPageOrientation, setPrintPageOrientation, "print.page.orientation", 0)

int32_t QXStyleNode::printPageSpreadVertical() const {
    return intValueForAttributeDefaults(QXStyleKey("print.page.vcount"), 1);
}

void QXStyleNode::setPrintPageSpreadVertical(int32_t value) {
    // Keeps the page count from 1 to 20: 0 becomes 1 and 50 becomes 20. The getter does not clamp,
    // so a number that got into the store another way is returned as it is.
    setIntValueForAttributeDefaults(std::clamp(value, 1, 20), "print.page.vcount", 1);
}

int32_t QXStyleNode::printPageSpreadHorizontal() const {
    return intValueForAttributeDefaults(QXStyleKey("print.page.hcount"), 1);
}

void QXStyleNode::setPrintPageSpreadHorizontal(int32_t value) {
    setIntValueForAttributeDefaults(std::clamp(value, 1, 20), "print.page.hcount", 1);
}

QX_STYLE_FLOAT_KEY(printMapScale, setPrintMapScale, "print.page.scale", 1.0f)
QX_STYLE_FLOAT_KEY(printMapOffsetX, setPrintMapOffsetX, "print.page.offset.x", 0)
QX_STYLE_FLOAT_KEY(printMapOffsetY, setPrintMapOffsetY, "print.page.offset.y", 0)
QX_STYLE_BOOL_KEY(printShowDocInfo, setPrintShowDocInfo, "print.show.docinfo", false)
QX_STYLE_INT_KEY(printDocInfoAlign, setPrintDocInfoAlign, "print.docinfo.align", 0)
QX_STYLE_BOOL_KEY(printLegendShow, setPrintLegendShow, "print.legend.show", false)
QX_STYLE_INT_KEY(printLegendAlignment, setPrintLegendAlignment, "print.legend.align", 0)
QX_STYLE_FLOAT_KEY(printLegendScale, setPrintLegendScale, "print.legend.scale", 0.5f)
QX_STYLE_BOOL_KEY(printLogoShow, setPrintLogoShow, "print.logo.show", false)
QX_STYLE_INT_KEY(printLogoAlignment, setPrintLogoAlignment, "print.logo.align", 0)
QX_STYLE_FLOAT_KEY(printLogoScale, setPrintLogoScale, "print.logo.scale", 1.0f)

int32_t QXStyleNode::documentBranchNumbering() const {
    return intValueForAttributeDefaults(QXStyleKey("document.numbering"), 0);
}

void QXStyleNode::setDocumentBranchNumbering(int64_t value) {
    setIntegerValueForAttributeDefaults(value, "document.numbering", 0);
}

// The level at which numbers begin. With 1, a branch at level 1 has depth 0 and uses the first
// digit of the numbering.
QX_STYLE_INTEGER_KEY(documentNumberingStartLevel, setDocumentNumberingStartLevel, "document.numbering.startlevel", 1)

int64_t QXStyleNode::documentCurrencyDecimals() const {
    // The preference is read as an argument, and so at each call, even where the key is set.
    return integerValueForAttributeDefaults(QXStyleKey("document.currency.decimals"),
                                            userDefaultInteger("QXCurrencyDecimalDigits"));
}

void QXStyleNode::setDocumentCurrencyDecimals(int64_t value) {
    // The default handed on is the preference at this moment, matching what an unset key would
    // read.
    setIntegerValueForAttributeDefaults(value, "document.currency.decimals",
                                        userDefaultInteger("QXCurrencyDecimalDigits"));
}

int32_t QXStyleNode::documentCurrencyMode() const {
    return static_cast<int32_t>(
        integerValueForAttributeDefaults(QXStyleKey("document.currency.mode"), userDefaultInteger("QXCurrencyMode")));
}

void QXStyleNode::setDocumentCurrencyMode(int32_t value) {
    setIntegerValueForAttributeDefaults(value, "document.currency.mode", userDefaultInteger("QXCurrencyMode"));
}

std::optional<std::string> QXStyleNode::documentCurrencySymbols() const {
    // A symbol in the style goes first. The preference is used only if it is a string, and
    // otherwise there is no symbol.
    if (auto symbol = stringValueForAttributeDefaults(CurrencySymbolKey, std::nullopt))
        return symbol;
    auto fallback = platform::UserDefaults::standardUserDefaults().objectForKey("QXCurrencySymbol");
    if (fallback.isString())
        return fallback.stringValue();
    return std::nullopt;
}

void QXStyleNode::setDocumentCurrencySymbols(const std::optional<std::string>& symbol) {
    // The preference is not passed as default here, unlike for the decimals, so the store cannot
    // weigh the symbol against it.
    setStringValueForAttributeDefaults(symbol, CurrencySymbolKey, std::nullopt);
}

bool QXStyleNode::documentDefaultTaskEffortDriven() const {
    if (auto value = attribute(EffortDrivenKey))
        return styleValueIntegerReading(*value) != 0;
    auto fallback = platform::UserDefaults::standardUserDefaults().objectForKey("QXEffortDriven");
    // A preference kept as a string is read by the same number rule as an attribute; other kinds
    // are read as a truth value.
    if (fallback.isString())
        return styleValueIntegerReading(fallback.stringValue()) != 0;
    return fallback.boolValue();
}

void QXStyleNode::setDocumentDefaultTaskEffortDriven(bool value) {
    setIntValueForAttributeDefaults(value ? 1 : 0, EffortDrivenKey, 0);
}

int32_t QXStyleNode::documentDefaultTaskSchedulingMode() const {
    return static_cast<int32_t>(integerValueForAttributeDefaults(QXStyleKey("document.defaulttask.schedulingmode"),
                                                                 userDefaultInteger("QXTaskScheduleMode")));
}

void QXStyleNode::setDocumentDefaultTaskSchedulingMode(int32_t value) {
    setIntegerValueForAttributeDefaults(value, "document.defaulttask.schedulingmode",
                                        userDefaultInteger("QXTaskScheduleMode"));
}

QX_STYLE_BOOL_KEY(documentDefaultTaskMode, setDocumentDefaultTaskMode, "document.defaulttaskmode", false)

std::optional<std::string> QXStyleNode::documentBranchNumberForNode(const QXNode* branch) const {
    const int32_t numbering = documentBranchNumbering();
    if (numbering == 0)
        return std::nullopt;
    // The number doubles as the pattern: 13 becomes "13", decimal numbers at the first level and
    // large roman numerals at the second.
    auto label = _numbering(std::to_string(numbering), branch);
    // The blank separates the number from the title that follows it.
    return label ? std::optional<std::string>(*label + " ") : std::nullopt;
}

std::optional<std::string> QXStyleNode::_numbering(const std::string& pattern, const QXNode* node) const {
    // The labels of the numbered ancestors come first; they are found upwards and joined downwards, without
    // recursion, as branches may nest deeply.
    const auto length = static_cast<int64_t>(pattern.size());
    // Filled from the given branch upwards, so the topmost numbered ancestor stands last. A node
    // that is not a QXStyledBranch leaves it empty and gets no label.
    std::vector<const QXStyledBranch*> chain;
    for (const auto* branch = dynamic_cast<const QXStyledBranch*>(node); branch;) {
        chain.push_back(branch);
        QXNode* parent = branch->parentBranch();
        // Climbs only while the branch lies below the start level, so ancestors above that level
        // add nothing.
        branch = parent && branch->level() - documentNumberingStartLevel() > 0
                     ? dynamic_cast<const QXStyledBranch*>(parent)
                     : nullptr;
    }
    std::optional<std::string> label;
    // Walks from the top down. With pattern "13", a third branch at the start level gives "3.",
    // its second child "3.II.", and that one's first child "3.II.1.", as the pattern starts over
    // at depth 2. A negative sibling index adds no part and keeps the label from above.
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        const std::string above = label.value_or(std::string());
        const int64_t depth = (*at)->level() - documentNumberingStartLevel();
        // A closing 0 ends the numbering instead of repeating the pattern: with "130", depths 0
        // and 1 are numbered and depth 2 and below get no label. Excluding negative depths also
        // protects the indexing below.
        if (pattern.empty() || depth < 0 || (depth >= length - 1 && pattern.back() == '0'))
            label.reset();
        else if (const int64_t index = (*at)->siblingIndex(); index < 0)
            label = above;
        else
            label = above + levelPart(pattern[depth % length], depth, index) + ".";
    }
    return label;
}
