#pragma once

// A Windows-edition document made for the tests: every object class the import reads, in one map.

#include "WINStreamWriter.h"

#include "winimport/QXWINStdTime.h"

namespace wintest {

struct Sample {
    Stream stream;
    Object* root = nullptr;
    Object* secondChild = nullptr;
};

inline void sampleDocument(Sample& sample) {
    Stream& s = sample.stream;
    auto& document = s.add("CMindMapDoc");
    auto& node = s.add("CMMDocumentNode");
    auto& timeType = s.add("CTimeTypeDate");
    auto& palette = s.add("CColorList");
    auto& styles = s.add("CStyleGroup");
    auto& level0 = s.add("PropertyGroup");
    auto& level1 = s.add("PropertyGroup");
    auto& fill = s.add("Property");
    auto& shape = s.add("Property");
    auto& gradient = s.add("Property");
    auto& lineShape = s.add("Property");
    auto& root = s.add("CNode");
    auto& stray = s.add("CTextView");
    auto& root2 = s.add("CNode");
    auto& item = s.add("CContainerItem");
    auto& iconHolder = s.add("CItemObject");
    auto& textHolder = s.add("CItemObject");
    auto& imageHolder = s.add("CItemObject");
    auto& icons = s.add("CIconView");
    auto& title = s.add("CTextView");
    auto& image = s.add("CImageView");
    auto& imageFile = s.add("CFileHandle");
    auto& rootShape = s.add("MapStyle2RootNodeMM");
    auto& rootLine = s.add("CMZVMainBranch2");
    auto& collapser = s.add("CRoundCollapsedView");
    auto& note = s.add("CTextNote");
    auto& time = s.add("CTimeInfo");
    auto& child1 = s.add("CNode");
    auto& child2 = s.add("CNode");
    auto& grandchild = s.add("CNode");
    auto& urlRes = s.add("CTextObjectRes");
    auto& urlLink = s.add("CUrlLink");
    auto& mailRes = s.add("CTextObjectRes");
    auto& mailLink = s.add("CMailLink");
    auto& folderRes = s.add("CTextObjectRes");
    auto& folderLink = s.add("CFileLink");
    auto& docRes = s.add("CTextDocObjectRes");
    auto& docFile = s.add("CFileHandle");
    auto& imageRes = s.add("CImageObjectRes");
    auto& imageLink = s.add("CUrlLink");
    auto& richNote = s.add("CInternalTextObjectRes");
    auto& oldNote = s.add("CInternalTextObjectRes");
    auto& relationRes = s.add("CBranchRelationObjectRes");
    auto& relation = s.add("CRelationLink");
    auto& button = s.add("CButtonObjectRes");
    auto& comment = s.add("CNoteTextView");
    auto& freeComment = s.add("CNoteTextView");
    auto& freePicture = s.add("CFloatingImageView");
    auto& freePictureFile = s.add("CFileHandle");
    auto& unknown = s.add("CSomethingNewer");

    document.ref("DocumentNode", node)
        .ref("TimeType", timeType)
        .pair("DocumentSize", 2000, 3000)
        .string("Quennix", "Windows");
    node.ref("ColorList", palette)
        .longValue("DocBGColor", static_cast<int32_t>(0x80FF0000))
        .longValue("HorizontalGap", 30)
        .longValue("VerticalGap", 20)
        .boolValue("ShowRelations", true)
        .boolValue("WordWrapText", true)
        .ref("Style", styles)
        .list("SubnodesBin", {&root, &stray, &unknown, &root2})
        .list("ExternalObjectsListBin", {&freeComment, &freePicture});
    palette.longValue("ColorCount", 2)
        .string("ColorIDs", "5*2*")
        .string("name_5", "Blue")
        .longValue("color_5", static_cast<int32_t>(0xFF336699))
        .longValue("color_2", static_cast<int32_t>(0xFF00FF00));
    styles.list("LevelStyles", {&level0, &level1});
    level0.list("Properties", {&fill, &shape, &gradient});
    level1.list("Properties", {&lineShape});
    fill.string("PropertyName", "BranchFillColor").longValue("Value", static_cast<int32_t>(0xFF336699));
    shape.string("PropertyName", "BranchShape").string("Value", "CShapeSubSquare");
    gradient.string("PropertyName", "FillGradientHrz").longValue("Value", 1);
    lineShape.string("PropertyName", "BranchLineShape").longValue("Value", 6);

    root.list("ObjectListBin", {&item})
        .rect("BoundingRect", 120, 80, 320, 140)
        .ref("BaseView", rootShape)
        .ref("BranchView", rootLine)
        .ref("CollapsedView", collapser)
        .ref("CTextNote", note)
        .boolValue("IncludeInExport", true)
        .boolValue("Collapsed", false)
        .ref("TimeInfo", time)
        .list("SubnodesBin", {&child1, &child2})
        .list("ResourceListBin",
              {&urlRes, &mailRes, &folderRes, &docRes, &imageRes, &richNote, &oldNote, &relationRes, &button})
        .list("ExternalObjectsListBin", {&comment});
    item.list("ObjectListBin", {&iconHolder, &textHolder, &imageHolder});
    iconHolder.ref("ContainedObject", icons);
    textHolder.ref("ContainedObject", title);
    imageHolder.ref("ContainedObject", image);
    icons.string("Icons", "flag.png;;Star");
    title.string("Text", "Root topic")
        .string("FontInfo", "Helvetica\t14\t1")
        .longValue("TextColorValue", static_cast<int32_t>(0xFF000080));
    image.ref("FileHandle", imageFile)
        .string("Name", "Logo")
        .longValue("PictureOpacity", 40)
        .boolValue("MaintainAspectRatio", true)
        .boolValue("IncludeInExport", true)
        .rect("BoundingRect", 0, 0, 64, 32);
    imageFile.string("FilePath", "C:\\img\\logo.png");
    rootShape.longValue("BGColorID", 5)
        .longValue("BGColorValue1", static_cast<int32_t>(0xFF112233))
        .boolValue("HrzGrade", true)
        .longValue("BorderRoundness", 7);
    rootLine.longValue("BranchColorValue", static_cast<int32_t>(0xFF0000FF));
    note.string("NoteText", "A plain note");
    time.doubleValue("StartTime", QXWINStdTime(2012, 5, 3, 0, 0, 0).getTime())
        .longValue("StartFormatResolution", 2)
        .doubleValue("EndTime", 86400.0 * 3)
        .boolValue("EndIsRelative", true)
        .longValue("EndFormatResolution", 2);

    auto textChild = [&](Object& child, const std::string& text) -> Object& {
        auto& holder = s.add("CContainerItem");
        auto& entry = s.add("CItemObject");
        auto& view = s.add("CTextView");
        view.string("Text", text);
        entry.ref("ContainedObject", view);
        holder.list("ObjectListBin", {&entry});
        return child.list("ObjectListBin", {&holder});
    };
    auto& childShape = s.add("CSubNode");
    auto& childLine = s.add("CArrowBranchView");
    textChild(child1, "First child").ref("BaseView", childShape).ref("BranchView", childLine);
    textChild(child2, "Second child").list("SubnodesBin", {&grandchild, &child2});
    textChild(grandchild, "Grandchild");
    auto& root2Shape = s.add("SubNodeMM");
    root2Shape.longValue("LineWidth", 3);
    auto& root2Line = s.add("CCurvedLineBranch").longValue("BranchColorID", 2);
    textChild(root2, "Second root")
        .ref("BaseView", root2Shape)
        .ref("BranchView", root2Line)
        .rect("BoundingRect", 900, 400, 1000, 440);

    urlRes.string("Text", "Website").ref("LinkObject", urlLink).boolValue("IncludeInExport", true);
    urlLink.string("UrlPath", "https://example.com/page");
    mailRes.string("Text", "Mail").ref("LinkObject", mailLink);
    mailLink.string("AddressPath", "someone@example.com");
    folderRes.string("Text", "Folder").ref("LinkObject", folderLink);
    folderLink.string("LinkPath", "C:\\docs\\");
    docRes.string("Text", "Report").ref("FileHandle", docFile);
    docFile.string("FilePath", "C:\\docs\\report.txt").binary("FileStream", {'h', 'e', 'l', 'l', 'o'});
    imageRes.string("Text", "Picture link").ref("LinkObject", imageLink);
    imageLink.string("UrlPath", "https://example.com/pic.png");
    const std::string rtf = "{\\rtf1\\ansi Hello {\\b bold} text}";
    richNote.string("Text", "Rich\nnote").binary("TerRtfText", std::vector<uint8_t>(rtf.begin(), rtf.end()));
    oldNote.string("Text", "Old note").binary("TerText", {1, 2, 3});
    relationRes.string("Text", "Relation").ref("LinkObject", relation);
    relation.ref("LinkTarget", child2).longValue("LineColor", 0xFF0000).longValue("LineWidth", 2);
    button.string("Text", "Button").boolValue("IncludeInExport", true);
    comment.string("Text", "Floating note")
        .rect("BoundingRect", 300, 200, 400, 240)
        .longValue("FrameColor", 0x0000FF)
        .longValue("LineWidth", 1)
        .longValue("FrameWidth", 2);
    freeComment.string("Text", "Free comment").rect("BoundingRect", 50, 1000, 170, 1060);
    freePicture.ref("FileHandle", freePictureFile)
        .string("Name", "Cloud")
        .rect("BoundingRect", 10, 10, 110, 60)
        .longValue("LineColor", 0x00FF00)
        .longValue("LineWidth", 3);
    freePictureFile.string("FilePath", "C:\\pics\\cloud.png").string("RelFilePath", "pics\\cloud.png");
    sample.root = &root;
    sample.secondChild = &child2;
}

} // namespace wintest
