#pragma once

#include "winimport/QXPSEConverter.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXBranchNode;
class QXCommentNode;
class QXDocumentNode;
class QXLayoutCell;
class QXLayoutContext;
class QXPictureNode;
class QXReferenceNode;

// ---- Editing PSE XML (objects by storage label with a "guid", properties "<letter>_<name>", lists as
// binary properties with "b_guid" children). A broken precondition is a template that does not fit the
// export: an internal inconsistency, never a user's data error. ----

// The first direct element child of that name; null when none.
platform::XMLElement pseElementForName(const platform::XMLElement& element, const std::string& name);
// A deep copy of the element and its subtree, attached to nothing.
platform::XMLElement copyPSEWithChildren(const platform::XMLElement& element);
// Sets the value (the first attribute) of an existing property. A string property's text is percent-escaped
// (the blank too); every other value is stored as given, so number lists keep their ", ".
void pseSetPropertyValue(platform::XMLElement& element, const std::string& name, const std::string& value);
// The same, creating a missing property with a single attribute of that name.
void pseSetPropertyTypeValue(platform::XMLElement& element, const std::string& name, const std::string& attribute,
                             const std::string& value);
// Empties the list: its members (looked up by GUID) and its "b_guid" entries are detached.
void pseClearListAllObjects(platform::XMLElement& element, const std::string& list, const PSEObjectsByGuid& objects);
// Adds the object, which has no parent yet, as an owned member: a "b_guid" entry in the list (made when
// missing) and the object as the last child; with `resetOwner` its "b_Owner" names the receiver.
void pseAddObjectToListResetOwner(platform::XMLElement& element, platform::XMLElement object, const std::string& list,
                                  bool resetOwner);
// Adds only a "b_guid" entry naming the object.
void pseAddObjectReferenceToList(platform::XMLElement& element, const platform::XMLElement& object,
                                 const std::string& list);
// Detaches an owned member and its entry.
void pseRemoveFromList(platform::XMLElement& element, platform::XMLElement item, const std::string& list);
// Every property of the subtree that references the old GUID references the new one.
void pseReplaceGuidWith(const platform::XMLElement& element, const std::string& oldGuid, const std::string& newGuid);
// The object's new GUID, with every reference to it in its document (or its topmost element) following.
void pseSetObjectGuid(platform::XMLElement& element, const std::string& guid);
// Detaches the property and, for a reference, the child object it names.
void pseRemoveProperty(platform::XMLElement& element, const std::string& name);
// Puts the property in place of the one of that name, moving the object it references along from its parent.
void pseReplacePropertyElement(platform::XMLElement& element, const std::string& name, platform::XMLElement property);
// New GUIDs for every object below the element (not for the element itself).
void pseReplaceAllGuids(const platform::XMLElement& element);

// A model identifier as a GUID text the storage writer reads: a braced or dashed UUID gives its digits, 32
// digits (an imported object id, bytes in stored order) give the GUID text of those bytes, any other text a
// GUID made from it. Equal identifiers give equal GUIDs.
std::string pseGuidForIdentifier(const std::string& identifier);

// ---- Windows-import fix-up and PSE document loading ----

// Sets the timeline scale and the showing of time breaks of the imported document from the Windows
// document's timeline object; unreadable data changes nothing and reports nothing.
void pseFixVZImportForData(QXDocumentNode& document, const platform::Data& data);
// A new, empty document node checked against the storage; none with the converter's error.
std::shared_ptr<QXDocumentNode> documentFromPSEData(const platform::Data& data, platform::Error* error = nullptr);
// Adds the "QXPImportNoObject" warning when the storage has no document object; builds nothing.
void pseLoadFromStorage(QXDocumentNode& document, const platform::XMLDocument& storage);
void pseImportNoObject(QXDocumentNode& document);

// ---- Export to the Windows format ----

// What every export operation is handed: the laid-out export context, the template's objects and the
// geometry of the canvas.
struct QXPSEExportContext {
    std::shared_ptr<QXLayoutContext> layoutContext;
    PSEObjectsByGuid objectsByGuid;
    platform::PropertyValue::Dictionary* foldersInfo = nullptr;
    std::array<platform::XMLElement, 4> nodeTemplates;
    platform::XMLElement floatingPictureTemplate;
    platform::XMLElement floatingCommentTemplate;
    platform::XMLElement connectionTemplate;
    platform::XMLElement attachmentTemplate;
    platform::XMLElement linkFileTemplate;
    platform::XMLElement linkFolderTemplate;
    platform::XMLElement linkWebTemplate;
    platform::XMLElement linkMailTemplate;
    platform::XMLElement textNoteTemplate;
    platform::XMLElement documentElement;
    platform::Size canvasSize;
    platform::AffineTransform transform;
};

// The document as the Windows edition's binary object stream, laid out by a new mind-map context made with
// the given context's owner. With a folders record files are placed in additional folders, else embedded.
// None with the error (for the caller to present) when the template or the conversion fails.
std::optional<platform::Data> pseDataUsingContext(QXDocumentNode& document, const QXLayoutContext* layoutContext,
                                                  platform::PropertyValue::Dictionary* foldersInfo,
                                                  platform::Error* error = nullptr);
void pseAddBranchesToElementContext(QXDocumentNode& document,
                                    const std::vector<std::shared_ptr<QXBranchNode>>& branches,
                                    platform::XMLElement& element, QXPSEExportContext& context);
platform::XMLElement pseBranchContext(QXDocumentNode& document, QXBranchNode& branch, QXPSEExportContext& context);
void pseAddReferencesToBranchesToElementContext(QXDocumentNode& document,
                                                const std::vector<std::shared_ptr<QXBranchNode>>& branches,
                                                const platform::XMLElement& element, QXPSEExportContext& context);
void pseAddReferencesFromBranchToElementContext(QXDocumentNode& document, QXBranchNode& branch,
                                                const platform::XMLElement& element, QXPSEExportContext& context);
// The Windows object of a reference, not attached; null for a reference that has none.
platform::XMLElement pseReferenceContext(QXDocumentNode& document, QXReferenceNode& reference,
                                         QXPSEExportContext& context);
void pseSetFileHandleReferenceContext(QXDocumentNode& document, platform::XMLElement& handle,
                                      QXReferenceNode& reference, QXPSEExportContext& context);
platform::XMLElement psePictureContext(QXDocumentNode& document, QXPictureNode& picture, QXPSEExportContext& context);
void pseAddFloatingPicturesContext(QXDocumentNode& document,
                                   const std::vector<std::shared_ptr<QXPictureNode>>& pictures,
                                   QXPSEExportContext& context);
platform::XMLElement pseCommentContext(QXDocumentNode& document, QXCommentNode& comment, QXPSEExportContext& context);
void pseAddFloatingCommentsContext(QXDocumentNode& document,
                                   const std::vector<std::shared_ptr<QXCommentNode>>& comments,
                                   QXPSEExportContext& context);

// Texts of the export.
// The cell's bounds in the context's coordinates, the origin through the export transform; zero without a cell.
platform::Rect pseCellRect(QXLayoutCell* cell, const QXPSEExportContext& context);
// "X, Y, X + W, Y + H", each "%.0f".
std::string pseRectForCell(QXLayoutCell* cell, const QXPSEExportContext& context);
// "blue, green, red, alpha", each component × 255 rounded up; black for none.
std::string pseColor(const std::optional<platform::Color>& color);
// "family<tab>size - 1<tab>style" (1 bold, 2 italic).
std::string pseFont(const std::optional<platform::Font>& font);
// The Windows alignment of a text alignment: 1 gives 2, 2 and 3 give 1, others 0.
int32_t pseAlignment(uint32_t alignment);
