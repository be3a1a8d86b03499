#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/PropertyValue.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Pasteboard;

// The platform's types are MIME types; private types are plain names ("QXSelectionPboardType"), which a
// windowing backend carries as "application/x-plexmora-<name>".
inline constexpr const char* PasteboardTypeString = "text/plain;charset=utf-8";
inline constexpr const char* PasteboardTypeRTF = "text/rtf";
inline constexpr const char* PasteboardTypeRTFD = "application/x-plexmora-rtfd";
inline constexpr const char* PasteboardTypeHTML = "text/html";
inline constexpr const char* PasteboardTypePNG = "image/png";
inline constexpr const char* PasteboardTypeTIFF = "image/tiff";
inline constexpr const char* PasteboardTypePDF = "application/pdf";
inline constexpr const char* PasteboardTypeURL = "text/x-url";
// A property list: the array of the paths.
inline constexpr const char* PasteboardTypeFileNames = "text/uri-list";

inline constexpr const char* PasteboardNameGeneral = "General";
inline constexpr const char* PasteboardNameDrag = "Drag";
inline constexpr const char* PasteboardNameFind = "Find";

// Provides data for declared types when first asked (lazily).
class PasteboardOwner {
public:
    virtual ~PasteboardOwner() = default;
    virtual void pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) = 0;
    virtual void pasteboardChangedOwner(Pasteboard&) {}
};

// A named place for data being copied or dragged: declared types in order of preference, each with data
// given at once or provided by the owner when asked. The general pasteboard is the system clipboard when
// a windowing backend has one. Reading a type that was never declared gives none.
class Pasteboard {
public:
    static Pasteboard& generalPasteboard();
    static Pasteboard& pasteboardWithName(const std::string& name);
    static std::shared_ptr<Pasteboard> pasteboardWithUniqueName();

    explicit Pasteboard(std::string name) : m_name(std::move(name)) {}
    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

    const std::string& name() const { return m_name; }
    int64_t changeCount() const { return m_changeCount; }

    // Empties the pasteboard and declares the types; returns the new change count.
    int64_t declareTypes(const std::vector<std::string>& types, std::shared_ptr<PasteboardOwner> owner);
    int64_t addTypes(const std::vector<std::string>& types, std::shared_ptr<PasteboardOwner> owner);
    int64_t clearContents();
    std::vector<std::string> types() const;
    std::optional<std::string> availableTypeFromArray(const std::vector<std::string>& types) const;

    // Writing needs the type declared; false otherwise.
    bool setDataForType(const Data& data, const std::string& type);
    bool setStringForType(const std::string& text, const std::string& type);
    bool setPropertyListForType(const PropertyValue& list, const std::string& type);
    std::optional<Data> dataForType(const std::string& type);
    std::optional<std::string> stringForType(const std::string& type);
    std::optional<PropertyValue> propertyListForType(const std::string& type);

    // Paths as the file-names type (a property list array of strings).
    bool writeFileNames(const std::vector<std::string>& paths);
    std::vector<std::string> fileNames();

    // For backends: the local content, without asking the system clipboard.
    std::optional<Data> localDataForType(const std::string& type);
    std::vector<std::string> localTypes() const;

private:
    bool readsSystem() const;

    std::string m_name;
    int64_t m_changeCount = 0;
    std::vector<std::string> m_types;
    std::map<std::string, Data> m_data;
    std::shared_ptr<PasteboardOwner> m_owner;
};

} // namespace platform
