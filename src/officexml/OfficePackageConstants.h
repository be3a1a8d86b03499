#pragma once

// Names, content types and relationship types of Office Open XML packages.

#define HS_OFFICE_SCHEMA "http://schemas.openxmlformats.org/"
#define HS_MS_SCHEMA "http://schemas.microsoft.com/"
#define HS_ECMA_RELATIONSHIP HS_OFFICE_SCHEMA "officeDocument/2006/relationships/"

inline constexpr const char kRelationshipsTagName[] = "Relationships";
inline constexpr const char kRelationshipTagName[] = "Relationship";
inline constexpr const char kRelationshipIDPropertyName[] = "Id";
inline constexpr const char kRelationshipTypePropertyName[] = "Type";
inline constexpr const char kRelationshipTargetPropertyName[] = "Target";
inline constexpr const char kRelationshipTargetModePropertyName[] = "TargetMode";
inline constexpr const char kRelationshipTargetModeInternal[] = "Internal";
inline constexpr const char kRelationshipTargetModeExternal[] = "External";
inline constexpr const char kPartRelationshipsFolder[] = "_rels";
inline constexpr const char kPartRelationshipsFileExtension[] = "rels";
inline constexpr const char kPackageRelationshipsNamespace[] = HS_OFFICE_SCHEMA "package/2006/relationships";
inline constexpr const char kContentTypesNamespace[] = HS_OFFICE_SCHEMA "package/2006/content-types";
inline constexpr const char kRelationshipsDocumentTemlate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"" HS_OFFICE_SCHEMA "package/2006/relationships\"/>";
inline constexpr const char kContentTypesPartName[] = "/[Content_Types].xml";

inline constexpr const char kContentType_Font[] = "application/vnd.ms-opentype";
inline constexpr const char kContentType_ICCProfile[] = "application/vnd.ms-color.iccprofile";
inline constexpr const char kContentType_JPEGImage[] = "image/jpeg";
inline constexpr const char kContentType_ObfuscatedFont[] = "application/vnd.ms-package.obfuscated-opentype";
inline constexpr const char kContentType_PNGImage[] = "image/png";
inline constexpr const char kContentType_PrintTicket[] = "application/vnd.ms-printing.printticket+xml";
inline constexpr const char kContentType_TIFFImage[] = "image/tiff";
inline constexpr const char kContentType_WindowsMediaPhotoImage[] = "image/vnd.ms-photo";
inline constexpr const char kContentType_XML[] = "application/xml";
inline constexpr const char kContentType_RTF[] = "application/rtf";
inline constexpr const char kContentType_Openxmlformats_PackageRelationships[] =
    "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr const char kContentType_Openxmlformats_ExtendedProperties[] =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
inline constexpr const char kContentType_Openxmlformats_Theme[] =
    "application/vnd.openxmlformats-officedocument.theme+xml";
inline constexpr const char kContentType_Openxmlformats_CoreProperties[] =
    "application/vnd.openxmlformats-package.core-properties+xml";
#define HS_WML_TYPE "application/vnd.openxmlformats-officedocument.wordprocessingml."
inline constexpr const char kContentType_Openxmlformats_Wordprocessingml_DocumentMain[] = HS_WML_TYPE "document.main+xml";
inline constexpr const char kContentType_Openxmlformats_Wordprocessingml_TemplateMain[] = HS_WML_TYPE "template.main+xml";
inline constexpr const char kContentType_Openxmlformats_Wordprocessingml_Numbering[] = HS_WML_TYPE "numbering+xml";
inline constexpr const char kContentType_Openxmlformats_Wordprocessingml_Styles[] = HS_WML_TYPE "styles+xml";
inline constexpr const char kContentType_Openxmlformats_Wordprocessingml_Endnotes[] = HS_WML_TYPE "endnotes+xml";
inline constexpr const char kContentType_Openxmlformats_Wordprocessingml_Settings[] = HS_WML_TYPE "settings+xml";
inline constexpr const char kContentType_Openxmlformats_Wordprocessingml_Footer[] = HS_WML_TYPE "footer+xml";
inline constexpr const char kContentType_Openxmlformats_Wordprocessingml_FontTable[] = HS_WML_TYPE "fontTable+xml";
inline constexpr const char kContentType_Openxmlformats_Wordprocessingml_WebSettings[] = HS_WML_TYPE "webSettings+xml";
inline constexpr const char kContentType_Openxmlformats_Wordprocessingml_Comments[] = HS_WML_TYPE "comments+xml";
#define HS_PML_TYPE "application/vnd.openxmlformats-officedocument.presentationml."
inline constexpr const char kContentType_Openxmlformats_Presentationml_PresentationMain[] =
    HS_PML_TYPE "presentation.main+xml";
inline constexpr const char kContentType_Openxmlformats_Presentationml_TemplateMain[] = HS_PML_TYPE "template.main+xml";
inline constexpr const char kContentType_Openxmlformats_Presentationml_Slide[] = HS_PML_TYPE "slide+xml";
inline constexpr const char kContentType_Openxmlformats_Presentationml_SlideLayout[] = HS_PML_TYPE "slideLayout+xml";
inline constexpr const char kContentType_Openxmlformats_Presentationml_SlideMaster[] = HS_PML_TYPE "slideMaster+xml";
inline constexpr const char kContentType_Openxmlformats_Presentationml_NotesMaster[] = HS_PML_TYPE "notesMaster+xml";
inline constexpr const char kContentType_Openxmlformats_Presentationml_NotesSlide[] = HS_PML_TYPE "notesSlide+xml";

inline constexpr const char kRelationshipType_CoreProperties[] =
    HS_MS_SCHEMA "package/2006/relationships/metadata/core-properties";
inline constexpr const char kRelationshipType_DigitalSignature[] =
    HS_MS_SCHEMA "package/2006/relationships/digital-signature/signature";
inline constexpr const char kRelationshipType_DigitalSignatureCertificate[] =
    HS_MS_SCHEMA "package/2006/relationships/digital-signature/certificate";
inline constexpr const char kRelationshipType_DigitalSignatureOrigin[] =
    HS_MS_SCHEMA "package/2006/relationships/digital-signature/origin";
inline constexpr const char kRelationshipType_Thumbnail[] = HS_MS_SCHEMA "package/2006/relationships/metadata/thumbnail";
inline constexpr const char kRelationshipType_NotesSlide[] = HS_ECMA_RELATIONSHIP "notesSlide";
inline constexpr const char kRelationshipType_Hyperlink[] = HS_ECMA_RELATIONSHIP "hyperlink";
inline constexpr const char kRelationshipType_Image[] = HS_ECMA_RELATIONSHIP "image";
inline constexpr const char kRelationshipType_Settings[] = HS_ECMA_RELATIONSHIP "settings";
inline constexpr const char kRelationshipType_Styles[] = HS_ECMA_RELATIONSHIP "styles";
inline constexpr const char kRelationshipType_Numbering[] = HS_ECMA_RELATIONSHIP "numbering";
inline constexpr const char kRelationshipType_Endnotes[] = HS_ECMA_RELATIONSHIP "endnotes";
inline constexpr const char kRelationshipType_Theme[] = HS_ECMA_RELATIONSHIP "theme";
inline constexpr const char kRelationshipType_Footnotes[] = HS_ECMA_RELATIONSHIP "footnotes";
inline constexpr const char kRelationshipType_FontTable[] = HS_ECMA_RELATIONSHIP "fontTable";
inline constexpr const char kRelationshipType_WebSettings[] = HS_ECMA_RELATIONSHIP "webSettings";
inline constexpr const char kRelationshipType_Footer[] = HS_ECMA_RELATIONSHIP "footer";
inline constexpr const char kRelationshipType_AFChunk[] = HS_ECMA_RELATIONSHIP "aFChunk";
inline constexpr const char kRelationshipType_Comments[] = HS_ECMA_RELATIONSHIP "comments";
inline constexpr const char kRelationshipType_Video[] = HS_ECMA_RELATIONSHIP "video";
inline constexpr const char kRelationshipType_Media[] = HS_MS_SCHEMA "office/2007/relationships/media";
inline constexpr const char kRelationshipType_PPT_Theme[] = HS_ECMA_RELATIONSHIP "theme";
inline constexpr const char kRelationshipType_PPT_Slide[] = HS_ECMA_RELATIONSHIP "slide";
inline constexpr const char kRelationshipType_PPT_SlideLayout[] = HS_ECMA_RELATIONSHIP "slideLayout";
inline constexpr const char kRelationshipType_PPT_SlideMaster[] = HS_ECMA_RELATIONSHIP "slideMaster";
inline constexpr const char kRelationshipType_PPT_NotesMaster[] = HS_ECMA_RELATIONSHIP "notesMaster";
inline constexpr const char kRelationshipType_PPT_NotesSlide[] = HS_ECMA_RELATIONSHIP "notesSlide";

// Namespace names of the prefixes the builders and readers use literally.
inline constexpr const char kNamespaceW[] = HS_OFFICE_SCHEMA "wordprocessingml/2006/main";
inline constexpr const char kNamespaceR[] = HS_OFFICE_SCHEMA "officeDocument/2006/relationships";
inline constexpr const char kNamespaceA[] = HS_OFFICE_SCHEMA "drawingml/2006/main";
inline constexpr const char kNamespaceP[] = HS_OFFICE_SCHEMA "presentationml/2006/main";
inline constexpr const char kNamespacePic[] = HS_OFFICE_SCHEMA "drawingml/2006/picture";
inline constexpr const char kNamespaceV[] = "urn:schemas-microsoft-com:vml";
