/*
 * Turns the document's bibliography into a Word source list, citation fields and a bibliography
 * block. createBibliographySources() fills the custom XML part once and keeps it in _sources;
 * bibliographySource() goes through it, while bibliographyList() reads _sources as it stands and
 * so has to run after it. addCitation() writes a field for each citation that an exported item
 * owns. addBibliography() either refills a block that the main part already has or inserts a new
 * one. New fields come from sdt(), whose first paragraph opens the field and whose last one closes
 * it.
 */
#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/office/OfficeXMLSupport.h"
#include "converter/office/QXWordXMLPackager.h"
#include "converter/office/WordprocessingML.h"
#include "converter/office/qx_wordxml_export.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "core/cl_exception.h"

#include <map>

namespace {

// Indexed by the msword-bibliography_style_enum property, in step with WordBibStyleName: 7 gives
// \MLA.XSL here and MLA Sixth Edition there. createBibliographySources() checks the index against
// a literal 12, so a new style means changing both tables and that bound.
const char* const WordBibStyle[] = {"\\APA.XSL",
                                    "\\CHICAGO.XSL",
                                    "\\GB.XSL",
                                    "\\GostName.XSL",
                                    "\\GostTitle.XSL",
                                    "\\ISO690.XSL",
                                    "\\ISO690Nmerical.XSL",
                                    "\\MLA.XSL",
                                    "\\SIST02.XSL",
                                    "\\TURABIAN.XSL",
                                    "\\HarvardAnglia2008OfficeOnline.xsl",
                                    "APASixthEditionOfficeOnline.XSL"};
const char* const WordBibStyleName[] = {"APA Fifth Edition",
                                        "Chicago Fifteenth Edition",
                                        "GB7714 2005",
                                        "GOST \u2013 Name Sort",
                                        "GOST \u2013 Title Sort",
                                        "ISO 690 \u2013 First Element and Date",
                                        "ISO 690 \u2013 Numerical Reference",
                                        "MLA Sixth Edition",
                                        "SIST02",
                                        "Turabian Sixth Edition",
                                        "Harvard \u2013 Anglia 2008",
                                        "APA Sixth Edition"};

// One Word bibliography source.
class w_bibliographysSource {
public:
    explicit w_bibliographysSource(XMLElement* element) : _instance(element) {}

    // Reads direct children only, so nested data such as the lists of names has to go through
    // authors().
    std::string valueForName(const char* name) const { return office::textOf(office::child(_instance, name)); }
    std::string uid() const { return valueForName("b:Tag"); }
    std::string type() const { return valueForName("b:SourceType"); }

    struct Person {
        std::string first, last, middle, kind;
    };

    // The people sit three levels down: a container named Author, a role element inside it, then
    // b:NameList with its b:Person entries. The container and one of the roles can both be called
    // b:Author, so the lookup by that name happens twice on different levels.
    std::vector<Person> authors() const {
        std::vector<Person> persons;
        XMLElement* container = office::child(_instance, "Author");
        if (!container)
            container = office::child(_instance, "b:Author");
        const std::pair<const char*, const char*> roles[] = {
            {"Author", "Author"},           {"b:Author", "Author"},
            {"b:Writer", "Writer"},         {"Writer", "Writer"},
            {"b:Director", "Director"},     {"Director", "Director"},
            {"b:ProducerName", "Producer"}, {"ProducerName", "Producer"},
            {"b:Editor", "Editor"},         {"Editor", "Editor"}};
        XMLElement* role = nullptr;
        std::string kind;
        // The first role found in table order wins and the rest are ignored: a source with both
        // b:Author and b:Editor yields its authors alone. The label drops the namespace prefix, so
        // that entryText() can compare kind with plain "Editor".
        for (const auto& [name, label] : roles) {
            if ((role = office::child(container, name))) {
                kind = label;
                break;
            }
        }
        for (XMLElement* person : office::children(office::child(role, "b:NameList")))
            if (office::named(person, "b:Person"))
                persons.push_back({office::textOf(office::child(person, "b:First")),
                                   office::textOf(office::child(person, "b:Last")),
                                   office::textOf(office::child(person, "b:Middle")), kind});
        return persons;
    }

private:
    // Not owned: the wrapper must not outlive the tree that holds the element.
    XMLElement* _instance;
};

// The text up to the first character, as bytes of one UTF-8 character.
std::string initial(const std::string& text) {
    size_t length = 1;
    // UTF-8 continuation bytes have the form 10xxxxxx, which the mask 0xC0 isolates. For "Éva" the
    // bytes are C3 89 76 61: 89 is a continuation and 76 is not, so two bytes are taken and the
    // letter stays whole. An empty text gives an empty result.
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return text.substr(0, length);
}

std::string entryText(const w_bibliographysSource& source) {
    // Compared in lower case, so JournalArticle matches "journalarticle". A source type outside
    // these four gives an empty text.
    std::string type = office::lowercase(source.type());
    if (type != "book" && type != "film" && type != "journalarticle" && type != "internetsite")
        return "";
    std::string text;
    std::vector<w_bibliographysSource::Person> persons = source.authors();
    for (size_t j = 0; j < persons.size(); ++j) {
        const auto& person = persons[j];
        if (!person.last.empty())
            text += (j != 0 && j + 1 != persons.size() ? "& " : "") + person.last + ", ";
        if (!person.first.empty())
            text += initial(person.first) + ". ";
        if (!person.middle.empty())
            text += initial(person.middle) + ". ";
        if (type == "film" || type == "journalarticle")
            text += " (" + (person.kind == "Editor" ? std::string("Ed.") : person.kind) + "). ";
        if (j + 1 == persons.size())
            text += ", ";
    }
    std::string year = source.valueForName("b:Year"), title = source.valueForName("b:Title");
    std::string yearPart = year.empty() ? "" : " (" + year + "). ";
    // A title that already ends in a full stop gets just a space, so "Maps." does not become
    // "Maps.. ". The journal name below is handled the same way.
    std::string titlePart = title.empty() ? "" : title + (title.back() == '.' ? " " : ". ");
    // Ties the separator to its value: a missing element leaves neither text nor stray punctuation
    // behind.
    auto add = [&](const char* name, const char* after) {
        std::string value = source.valueForName(name);
        if (!value.empty())
            text += value + after;
    };
    if (type == "book") {
        // With year 2001, title Maps, city London, no state and publisher Press, this branch
        // appends " (2001). Maps. London: Press. ".
        text += yearPart + titlePart + source.valueForName("b:City");
        if (!source.valueForName("b:State").empty())
            text += ", " + source.valueForName("b:State");
        text += ": ";
        add("b:Publisher", ". ");
    } else if (type == "film") {
        text += titlePart;
        if (!year.empty())
            text += " (" + year + ").";
    } else if (type == "journalarticle") {
        text += yearPart + titlePart;
        std::string journal = source.valueForName("b:JournalName");
        if (!journal.empty())
            text += journal + (journal.back() == '.' ? " " : ". ");
        add("b:Pages", ". ");
        add("b:City", ": ");
        add("b:Publisher", ". ");
    } else {
        text += yearPart + titlePart;
        add("b:URL", ". ");
    }
    return text;
}

// The content control that carries a field: the instruction, then the paragraphs as its result.
XMLElement* sdt(const char* tag, const std::string& instruction, const std::vector<XMLElement*>& paragraphs) {
    // The field spans several paragraphs: begin, instruction and separate share the first one, the
    // result paragraphs follow, and end stands in a paragraph of its own. Word needs the three
    // field characters in this order; whatever lies between separate and end is the displayed
    // result, which may be empty.
    XMLElement* content = elem("w:sdtContent");
    // Without xml:space the blanks around an instruction such as " BIBLIOGRAPHY " could be dropped
    // on reading.
    XMLElement* instr = elem("w:instrText", "xml:space", "preserve");
    instr->setStringValue(instruction);
    content->addChild(elems("w:p", {w_fldCharPlain("begin"), elems("w:r", {instr}), w_fldCharPlain("separate")}));
    for (XMLElement* paragraph : paragraphs)
        content->addChild(paragraph);
    content->addChild(elems("w:p", {w_fldCharPlain("end")}));
    // Two nested controls: the inner one carries the tag in its properties, the outer one is
    // returned without properties. addBibliography() relies on this, adding the gallery properties
    // and the heading to the outer control.
    XMLElement* inner = elems("w:sdt", {elems("w:sdtPr", {elem(tag)}), content});
    return elems("w:sdt", {elems("w:sdtContent", {inner})});
}

} // namespace

// Safe to call repeatedly: once _sources is set, later calls return it at once, so sources are not
// appended twice and the relationships are added once.
XMLDocument* qx_wordxml_export::createBibliographySources() {
    if (_sources)
        return _sources;
    // _sources is assigned before it is filled, so a transform that throws is not tried again on
    // the next call.
    _sources = _packager->documentAtPathOfficeType("/customXml/item1.xml", "Sources", false, nullptr);
    if (!_sources || !_sources->rootElement())
        return _sources;
    XMLElement* root = _sources->rootElement();
    try {
        CLFileWrapper* sheet = _converter->resources()->lookupFilenameRecursively("zvbib_wordbib.xsl", true);
        XMLDocument* native = _document->bibliographySources();
        if (sheet && native) {
            XMLDocument* result =
                native->objectByApplyingXSLTArgumentsError(sheet->regularFileContents(), nullptr, nullptr);
            for (XMLElement* source : office::children(result ? result->rootElement() : nullptr)) {
                if (!office::named(source, "b:Source"))
                    continue;
                // The element still belongs to the transform's result tree, so a copy goes into
                // the part. The autorelease gives up the reference that copyElement() handed over.
                root->addChild(static_cast<XMLElement*>(source->copyElement()->autorelease()));
            }
            fixWordNamespaces(root);
        }
    } catch (const cl_exception&) {
        // The sources appended so far stay.
    }
    // A value from 0 to 11 picks a built-in style. Anything else, including the default -1, falls
    // back to the two text properties.
    int n = _converter->propertyInt("msword-bibliography_style_enum", -1);
    std::string style, name;
    if (n >= 0 && n < 12) {
        style = WordBibStyle[n];
        name = WordBibStyleName[n];
    } else {
        style = office::str(_converter->propertyString("msword-bibliography_style"));
        name = office::str(_converter->propertyString("msword-bibliography_style_name"));
    }
    // Style and name are written as a pair; if either is empty, the attributes the root already
    // has stay untouched.
    if (!style.empty() && !name.empty()) {
        cvt::setAttribute(root, style, "SelectedStyle");
        cvt::setAttribute(root, name, "StyleName");
    }
    XMLDocument* properties =
        _packager->documentAtPathOfficeType("/customXml/itemProps1.xml", "itemProps1", true, nullptr);
    // The content type of custom XML data-store properties.
    _packager->setContentTypeForPath("application/vnd.openxmlformats-officedocument.customXmlProperties+xml",
                                     "/customXml/itemProps1.xml");
    // Two links make the part reachable: from the sources to their properties, and from the main
    // part to the sources. Both targets are relative to the folder of the part that holds the
    // link, hence the leading "../".
    if (properties)
        _packager->addRelationshipDocumentTargetMode("customXmlProps", _sources, "../customXml/itemProps1.xml",
                                                     nullptr);
    _packager->addRelationshipDocumentTargetMode("customXml", _main, "../customXml/item1.xml", nullptr);
    return _sources;
}

// Matches the b:Tag text exactly and returns the first hit, or null. The element stays in the
// _sources tree, so callers should read it and not attach it elsewhere.
XMLElement* qx_wordxml_export::bibliographySource(const std::string& uid) {
    createBibliographySources();
    for (XMLElement* source : office::children(_sources ? _sources->rootElement() : nullptr))
        if (office::named(source, "b:Source") && w_bibliographysSource(source).uid() == uid)
            return source;
    return nullptr;
}

std::vector<XMLElement*> qx_wordxml_export::bibliographyList() {
    // The map does two jobs: it sorts the entries by their text and folds equal texts into one.
    // The order is by bytes, so capitals come before small letters and "É" comes after "Z".
    std::map<std::string, XMLElement*> entries;
    for (XMLElement* source : office::children(_sources ? _sources->rootElement() : nullptr)) {
        if (!office::named(source, "b:Source"))
            continue;
        std::string text = entryText(w_bibliographysSource(source));
        XMLElement* t = elem("w:t");
        t->setStringValue(text);
        entries[text] = elems(w_p({elem("w:pStyle", "w:val", "Bibliography")}), {elems("w:r", {t})});
    }
    std::vector<XMLElement*> list;
    for (const auto& entry : entries)
        list.push_back(entry.second);
    return list;
}

// Called after an exported item with that item's uid. An item can own several citations, and each
// one that names a single source gets its own field.
void qx_wordxml_export::addCitation(cl_string uid) {
    if (!option("msword-citations") || cvt::isEmpty(uid))
        return;
    XMLDocument* citations = _document->bibliographyCitations();
    if (!citations || !citations->rootElement())
        return;
    // Owners are compared in code: the uid never becomes part of an XPath text.
    CLArray* properties = cvt::descendantsNamed(citations->rootElement(), "p", "n", "citation.owner");
    for (size_t i = 0; i < properties->count(); ++i) {
        auto* owner = static_cast<XMLElement*>(properties->objectAtIndex(i));
        if (office::attribute(owner, "v") != cvt::text(uid))
            continue;
        // The owner is one of several sibling p elements; its parent is the citation whose other
        // properties are read below.
        auto* citation = static_cast<XMLElement*>(owner->parent());
        // Accepts a property only when it occurs exactly once. With two citation.source entries
        // the result is empty, and the citation is skipped as if it had none.
        auto only = [&](const char* name) {
            std::vector<XMLElement*> found;
            for (XMLElement* p : office::children(citation))
                if (office::named(p, "p") && office::attribute(p, "n") == name)
                    found.push_back(p);
            return found.size() == 1 ? office::attribute(found[0], "v") : std::string();
        };
        std::string source = only("citation.source");
        if (source.empty())
            continue;
        std::string pages = only("citation.pages");
        // Source Smith01 with pages 12-14 gives the instruction "CITATION Smith01 \p 12-14".
        std::string instruction = "CITATION " + source + " ";
        std::vector<XMLElement*> content;
        if (!pages.empty()) {
            instruction += "\\p " + pages;
            // With automatic update on, the field is left without a stored result. Otherwise the
            // source is looked up, which builds the sources part on first use, and the result
            // reads like "(Maps; 12-14)".
            XMLElement* found = option("msword-citations_autoupdate") ? nullptr : bibliographySource(source);
            if (found) {
                std::string display = "(" + w_bibliographysSource(found).valueForName("b:Title") + "; " + pages + ")";
                content.push_back(elems(w_p(), {w_r(display)}));
            }
        }
        insert(sdt("w:citation", instruction, content));
    }
}

void qx_wordxml_export::addBibliography() {
    CLData* data = _document->bibliographySourcesData();
    if (!data || data->length() == 0)
        return;
    // Runs before the option is tested, so the source list is in the package even when no visible
    // bibliography is wanted.
    createBibliographySources();
    if (!option("msword-bibliography"))
        return;
    std::vector<XMLElement*> entries =
        option("msword-bibliography_autoupdate") ? std::vector<XMLElement*>{} : bibliographyList();
    CLArray* blocks = cvt::descendantsNamed(_main->rootElement(), "w:bibliography");
    XMLElement* existing = nullptr;
    if (blocks->count()) {
        // Climbs from the w:bibliography marker to the nearest enclosing w:sdt. In a block of the
        // shape sdt() builds, that is the inner control, so the heading in the outer one survives
        // a refill.
        for (XMLNode* node = static_cast<XMLNode*>(blocks->objectAtIndex(0)); node; node = node->parent())
            if (office::named(node, "w:sdt")) {
                existing = static_cast<XMLElement*>(node);
                break;
            }
    }
    if (XMLElement* content = office::child(existing, "w:sdtContent")) {
        // The control itself is kept and only its content is replaced. The paragraphs added here
        // repeat the field layout of sdt(), so the two have to change together.
        while (content->childCount())
            content->removeChildAtIndex(0);
        XMLElement* instr = elem("w:instrText", "xml:space", "preserve");
        instr->setStringValue(" BIBLIOGRAPHY ");
        content->addChild(elems("w:p", {w_fldCharPlain("begin"), elems("w:r", {instr}), w_fldCharPlain("separate")}));
        for (XMLElement* entry : entries)
            content->addChild(entry);
        content->addChild(elems("w:p", {w_fldCharPlain("end")}));
    } else {
        XMLElement* block = sdt("w:bibliography", " BIBLIOGRAPHY ", entries);
        // Index 0 puts the properties ahead of w:sdtContent, the order that WordprocessingML
        // requires inside w:sdt.
        block->insertChildAtIndex(
            elems("w:sdtPr", {elems("w:docPartObj",
                                    {elem("w:docPartGallery", "w:val", "Bibliographies"), elem("w:docPartUnique")})}),
            0);
        XMLElement* t = elem("w:t");
        t->setStringValue(cvt::text(_converter->propertyString("msword-bibliography_headingtext")));
        // child() finds the outer content here, so the heading becomes a sibling in front of the
        // inner control and stays outside the field.
        office::child(block, "w:sdtContent")
            ->insertChildAtIndex(elems(w_p({elem("w:pStyle", "w:val", "Heading1")}), {elems("w:r", {t})}), 0);
        insert(block);
    }
    setAutoupdateTOC(true);
}
