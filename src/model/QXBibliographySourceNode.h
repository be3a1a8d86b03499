#pragma once

#include "model/QXNode.h"
#include "model/QXPersonItem.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Source types. Only Book, JournalArticle, InternetSite and Film have a class; the others are search filters
// and localization keys.
inline constexpr const char QXBibliographyTypeAll[] = "All";
inline constexpr const char QXBibliographyTypeArticleInAPeriodical[] = "ArticleInAPeriodical";
inline constexpr const char QXBibliographyTypeBook[] = "Book";
inline constexpr const char QXBibliographyTypeJournalArticle[] = "JournalArticle";
inline constexpr const char QXBibliographyTypeConferenceProceedings[] = "ConferenceProceedings";
inline constexpr const char QXBibliographyTypeReport[] = "Report";
inline constexpr const char QXBibliographyTypeSoundRecording[] = "SoundRecording";
inline constexpr const char QXBibliographyTypePerformance[] = "Performance";
inline constexpr const char QXBibliographyTypeArt[] = "Art";
inline constexpr const char QXBibliographyTypeDocumentFromInternetSite[] = "DocumentFromInternetSite";
inline constexpr const char QXBibliographyTypeInternetSite[] = "InternetSite";
inline constexpr const char QXBibliographyTypeFilm[] = "Film";
inline constexpr const char QXBibliographyTypeInterview[] = "Interview";
inline constexpr const char QXBibliographyTypePatent[] = "Patent";
inline constexpr const char QXBibliographyTypeElectronicSource[] = "ElectronicSource";
inline constexpr const char QXBibliographyTypeCase[] = "Case";
inline constexpr const char QXBibliographyTypeMisc[] = "Misc";

// An attribute value: a text, or the persons of a person role.
using QXBibliographyValue = std::variant<std::string, QXPersonList>;
using QXBibliographyAttributes = std::map<std::string, QXBibliographyValue>;

// What one source type knows: its attribute names (case-sensitive; person roles capitalised) and the keys of
// its two description texts.
struct QXBibliographyVocabulary {
    std::string type;
    std::vector<std::string> attributes;        // main attributes, in order
    std::vector<std::string> advanceAttributes; // advanced attributes, in order
    std::vector<std::string> personRoles;       // attributes of kind 1
    std::vector<std::string> writtenPersonRoles;
    std::vector<std::string> descriptionKeys;
    std::vector<std::string> shortDescriptionKeys;
};

// A bibliography source: a document-model node with a type and a dictionary of attribute values. The four
// types with a class are subclasses that give their vocabulary; the base itself is never made. The source's
// identity is the node's unique id, which citations and drags refer to.
class QXBibliographySourceNode : public QXNode {
public:
    enum AttributeKind { Text = 0, Persons = 1 };

    QXBibliographySourceNode() = default;
    // A copy is a blank source of the same class with a new unique id: no attribute values are copied.
    QXBibliographySourceNode(const QXBibliographySourceNode& other) : QXNode(other) {}

    // Whether the type has a class.
    static bool hasClassForType(const std::string& type);
    // A new source of the type's class holding a copy of the attributes (person items are shared); null for a
    // type without a class.
    static std::shared_ptr<QXBibliographySourceNode> withTypeAttributes(const std::string& type,
                                                                        const QXBibliographyAttributes& attributes = {});
    // Reads a "source" element of a type with a class; null (and no error) for any other type.
    static std::shared_ptr<QXBibliographySourceNode>
    withParentXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error = nullptr);
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override;
    bool isBibliography() const override { return true; }

    virtual const QXBibliographyVocabulary& vocabulary() const = 0;
    const std::string& type() const { return vocabulary().type; }
    const std::vector<std::string>& attributes() const { return vocabulary().attributes; }
    const std::vector<std::string>& advanceAttributes() const { return vocabulary().advanceAttributes; }
    AttributeKind typeForAttributeName(const std::string& name) const;

    // The stored values (after reading, also "id", the identifier as read).
    const QXBibliographyAttributes& allAttributes() const { return m_attributes; }
    const QXBibliographyValue* attribute(const std::string& name) const;
    std::optional<QXBibliographyValue> valueForAttributeDefaults(const std::string& name,
                                                                 const std::optional<QXBibliographyValue>& fallback) const;
    // The stored value as text (persons joined by ";"), or the fallback when nothing is stored.
    std::string stringValueForAttributeDefaults(const std::string& name, const std::string& fallback) const;

    // Stores a value of the attribute's kind (a text for kind 0, persons for kind 1; other values are ignored)
    // with undo; no value removes the attribute. An equal value changes nothing.
    void setValueForAttribute(const std::optional<QXBibliographyValue>& value, const std::string& name);
    // As setValueForAttribute, but nothing happens when the value equals the stored one or, with nothing
    // stored, the fallback; nor when there is no value and nothing is stored.
    void setValueForAttributeDefaults(const std::optional<QXBibliographyValue>& value, const std::string& name,
                                      const std::optional<QXBibliographyValue>& fallback);
    // For a person role the text is split at ";" into persons (trimmed, empty parts dropped); otherwise the
    // text is the value.
    void setStringValueForAttributeDefaults(const std::string& text, const std::string& name,
                                            const std::optional<QXBibliographyValue>& fallback);

    // The values of the listed names joined: texts as "%@" at position 0 and "; %@" later; persons "; %@" then
    // ", %@". An empty result is the localized type name.
    std::string sourceDescriptionWithAttributes(const std::vector<std::string>& names) const;
    std::string sourceDescription() const { return sourceDescriptionWithAttributes(vocabulary().descriptionKeys); }
    std::string shortSourceDescription() const {
        return sourceDescriptionWithAttributes(vocabulary().shortDescriptionKeys);
    }

    void notifyPropertyChange(const std::string& key);

protected:
    // Hook after reading (the internet site renames "URL").
    virtual void didReadAttributes() {}
    QXBibliographyAttributes& mutableAttributes() { return m_attributes; }

private:
    QXBibliographyAttributes m_attributes;
};

// The persons' text forms joined by ";" (no blank), as an outline shows a person role.
std::string joinedPersons(const QXPersonList& persons);
