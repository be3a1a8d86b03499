/*
 * Renders the main part of an exported page as a table: a trail of links in the first row, the
 * branch's objects in the second. getHTMLAsString builds this frame and calls branchObjectsHTML,
 * which walks the placement row by row, finds each cell's object and has elementForNode turn it
 * into an XML element. References may be shown as button pictures, which makeButtonWithText draws.
 * Pictures and files are handed over or written along the way, so rendering also fills the
 * export's folders. Button pictures go to m_export, the other resources to the exporter passed in.
 */
#include "htmlexport/QXHTMLContentArea.h"

#include "htmlexport/HTMLRendering.h"
#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXEHTButtonsDrawer.h"
#include "htmlexport/QXEHTPlacementView.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXHTMLHelper.h"
#include "htmlexport/QXHTMLLink.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "utilities/ConvenientSaving.h"
#include "utilities/HTMLConverter.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/xml/XMLDocument.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using platform::PropertyValue;

namespace {

constexpr int ContentWidth = 640;

// Addresses of the document that would run script in a visitor's browser are not linked.
bool isScriptAddress(const std::string& address) {
    // Collects the text before the first colon, lower-cased and without spaces or control
    // characters, since browsers skip tabs and line breaks inside a scheme: "Java", a line break
    // and "Script:x" compare as "javascript".
    std::string scheme;
    for (char c : address) {
        if (c == ':')
            break;
        if (!std::isspace(static_cast<unsigned char>(c)) && !std::iscntrl(static_cast<unsigned char>(c)))
            scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "javascript" || scheme == "vbscript" || scheme == "data";
}

// Escapes the target itself, so callers pass it unescaped; the anchor stays open and the caller
// has to close it.
std::string href(const std::string& target) {
    return "<a href=\"" + escapedHTMLString(target) + "\">";
}

// A missing key or a value that is not a number counts as 0, so an entry without "row" belongs to
// row 0 and one without "hidden" is visible.
int64_t contentIntegerOf(const PropertyValue::Dictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    return found != dictionary.end() && found->second.isNumber() ? found->second.integerValue() : 0;
}

// An empty string is treated like a missing one, so the alignment attributes do not end up blank.
std::string contentStringOf(const PropertyValue::Dictionary& dictionary, const std::string& key,
                            const std::string& fallback) {
    auto found = dictionary.find(key);
    return found != dictionary.end() && found->second.isString() && !found->second.stringValue().empty()
               ? found->second.stringValue()
               : fallback;
}

// Walks the tree with its own stack, starting with the element itself. The last child is visited
// first, so the images do not come in document order; the callers handle each one by itself. They
// also change or detach the collected elements and rely on this reaching the tree.
void collectImages(const platform::XMLElement& element, std::vector<platform::XMLElement>& images) {
    std::vector<platform::XMLElement> pending{element};
    while (!pending.empty()) {
        auto current = pending.back();
        pending.pop_back();
        if (current.name() == "img")
            images.push_back(current);
        for (const auto& child : current.childElements())
            pending.push_back(child);
    }
}

// Looks at descendants at any depth but not at the element itself, as its name is what the caller
// is about to choose. Names are lower-cased to match the set.
bool holdsBlocks(const platform::XMLElement& element) {
    static const std::set<std::string> blocks = {"p",   "div", "table",      "ul",      "ol",    "dl",
                                                 "h1",  "h2",  "h3",         "h4",      "h5",    "h6",
                                                 "pre", "hr",  "blockquote", "address", "center"};
    std::vector<platform::XMLElement> pending = element.childElements();
    while (!pending.empty()) {
        auto current = pending.back();
        pending.pop_back();
        std::string name = current.name();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (blocks.count(name))
            return true;
        for (const auto& child : current.childElements())
            pending.push_back(child);
    }
    return false;
}

} // namespace

// An empty result means that no button could be made, and the callers then show the title as text
// instead.
std::string QXHTMLContentArea::makeButtonWithText(const std::string& text) {
    auto& drawer = QXEHTButtonsDrawer::sharedButtonsDrawer();
    std::string set = btnFile();
    // Without a chosen button set the drawer's first one is used.
    if (set.empty()) {
        auto names = drawer.buttonNames();
        if (!names.empty())
            set = names.front();
    }
    if (!m_export)
        return {};
    // The number of states of the set decides how many pictures are made and which mouse handlers
    // the image gets.
    const int states = drawer.numberOfStatesForButton(set);
    auto picture = [&](int state, const std::string& name) -> std::string {
        auto image = drawer.drawButton(set, text, 0, state);
        if (!image)
            return {};
        return escapedHTMLString(percentEncodedPath(m_export->addImage(*image, name, name, 3).value_or("")));
    };
    if (states == 3) {
        // The suffixes give the pictures of one text different names: "Next" yields "Next_n",
        // "Next_h" and "Next_a".
        const std::string normal = picture(0, text + "_n"), hover = picture(1, text + "_h"),
                          pressed = picture(2, text + "_a");
        return "<img style=\"cursor: hand;\" src=\"" + normal + "\" onmouseover=\"src='" + hover +
               "'\" onmouseout=\"src='" + normal + "'\" onmousedown=\"src='" + pressed + "'\" onmouseup=\"src='" +
               normal + "'\"/>";
    }
    if (states == 2) {
        const std::string normal = picture(0, text + "_n"), hover = picture(1, text + "_h");
        return "<img style=\"cursor: hand;\" src=\"" + normal + "\" onmouseover=\"src='" + hover +
               "'\" onmouseout=\"src='" + normal + "'\"/>";
    }
    // Any other number of states gives a single picture without handlers.
    const std::string normal = picture(0, text);
    return normal.empty() ? std::string() : "<img style=\"cursor: hand;\" src=\"" + normal + "\"/>";
}

// Builds markup text for comments and references, has it parsed into an element and then, for
// comments, points the images at exported copies. Pictures skip the parser and return their
// element directly. The result belongs to no document, so the caller can add it to its own tree.
platform::XMLElement QXHTMLContentArea::elementForNode(const std::shared_ptr<QXNode>& node, QXHTMLExport& exporter) {
    // A cell without an object, such as a hidden one, still gets an empty paragraph to hold.
    if (!node)
        return platform::XMLElement("p");
    std::string markup;
    std::shared_ptr<QXCommentNode> comment;
    auto* reference = dynamic_cast<QXReferenceNode*>(node.get());
    auto title = [&] { return reference ? escapedHTMLString(reference->title()) : std::string(); };
    // Reads the reference without a test when a button is wanted, so it may be called with true
    // for references alone; title by itself copes with other nodes.
    auto titleOrButton = [&](bool button) {
        if (!button)
            return title();
        std::string made = makeButtonWithText(reference->title());
        return made.empty() ? title() : made;
    };

    if (node->isPicture()) {
        auto picture = std::static_pointer_cast<QXPictureNode>(node);
        if (auto image = picture->image(); image && image->isValid()) {
            const std::string path = exporter.addImage(*image, picture->title(), picture->uniqueId(), 3).value_or("");
            platform::XMLElement img("img");
            // The size attributes are needed later as well: branchObjectsHTML reads them to shrink
            // the picture to its column. A picture without a usable image does not get here and
            // goes on with empty markup.
            img.addAttribute("alt", picture->title());
            img.addAttribute("width", std::to_string(static_cast<int>(image->size().width)));
            img.addAttribute("height", std::to_string(static_cast<int>(image->size().height)));
            img.addAttribute("src", percentEncodedPath(path));
            return img;
        }
    } else if (node->isComment()) {
        comment = std::static_pointer_cast<QXCommentNode>(node);
        markup = htmlStringWithEncoding(comment->text(), platform::StringEncoding::UTF8, true, true);
    } else if (reference) {
        const int type = reference->type(), subtype = reference->subtype();
        // The reference's own flag is enough for a button; otherwise the area's settings for
        // sounds, text documents and branch connections decide by type.
        const bool button =
            reference->htmlShowAsButton() ||
            (type == QXReferenceAttachment && subtype == QXAttachmentSound && placeSoundOnButtons()) ||
            (type == QXReferenceAttachment && subtype == QXAttachmentText && placeTextDocumentsOnButtons()) ||
            (type == QXReferenceConnection && placeBranchConnectionsOnButtons());
        const auto target = reference->targetValue();
        if (reference->targetLocation() == QXTargetFile) {
            // The target is a variant, so the path is fetched by type; if it holds no string, the
            // link address stays empty.
            const std::string* file = std::get_if<std::string>(&target);
            const std::string site = file ? exporter.linkToFile(reference->locateFileWithPath(*file)) : std::string();
            const std::string e = escapedHTMLString(site);
            // Takes the unescaped address because href escapes it; the escaped copy is for the src
            // attributes below, and using it here would escape twice.
            markup = href(site);
            std::optional<platform::Image> image;
            if (type == QXReferencePicture || (type == QXReferenceAttachment && subtype == QXAttachmentPicture))
                if (auto data = reference->targetData())
                    image = platform::Image::withData(*data);
            if (type == QXReferencePicture || (type == QXReferenceAttachment && subtype == QXAttachmentPicture)) {
                // The picture is decoded to learn its size for the attributes; when that fails the
                // title becomes the link text.
                markup += image && image->isValid()
                              ? platform::format("<img width=\"%d\" height=\"%d\" alt=\"%s\" src=\"%s\"/>",
                                                 static_cast<int>(image->size().width),
                                                 static_cast<int>(image->size().height), title().c_str(), e.c_str())
                              : title();
            } else if (type == QXReferenceAttachment && subtype == QXAttachmentVideo) {
                // The poster image gives the player its size, with 20 added to the height: 320 by
                // 240 becomes 320 by 260. Without a poster the player is 200 by 20.
                auto poster = file ? posterImageFromMovieError(*file) : std::nullopt;
                markup +=
                    poster ? platform::format("<div><embed width=\"%d\" height=\"%d\" autostart=\"false\" "
                                              "src=\"%s\"/><br/>%s</div>",
                                              static_cast<int>(poster->size().width),
                                              static_cast<int>(poster->size().height) + 20, e.c_str(), title().c_str())
                           : "<div><embed width=\"200\" height=\"20\" autostart=\"false\" src=\"" + e + "\"/><br/>" +
                                 title() + "</div>";
            } else if (type == QXReferenceAttachment && subtype == QXAttachmentSound) {
                markup += "<div><embed width=\"200\" height=\"20\" autostart=\"false\" src=\"" + e + "\"/><br/>" +
                          title() + "</div>";
            } else if (type == QXReferenceAttachment && subtype == QXAttachmentFlash) {
                markup += "<div><embed width=\"200\" height=\"200\" autostart=\"false\" src=\"" + e + "\"/><br/>" +
                          title() + "</div>";
            } else {
                markup += titleOrButton(button);
            }
            markup += "</a>";
        } else if (type == QXReferenceConnection) {
            // The connection becomes a link when the exporter knows a page for the target node.
            // Otherwise its title or button is shown without an anchor, and the closing tag
            // depends on the same test.
            std::optional<std::string> page;
            if (auto* targetNode = std::get_if<std::shared_ptr<QXNode>>(&target); targetNode && *targetNode)
                page = exporter.fileNameForKey((*targetNode)->uniqueId());
            if (page)
                markup += href(percentEncodedPath(*page));
            markup += titleOrButton(button);
            if (page)
                markup += "</a>";
        } else if (type == QXReferenceAttachment) {
            std::string shown = reference->title().empty() ? std::string("link") : reference->title();
            std::string address = reference->targetRef();
            if (reference->targetLocation() == QXTargetLocal && !exporter.outputReosourcesFolder().empty()) {
                // Drops everything up to the first colon and then all folders, so "x:pics/a.pdf"
                // becomes "a.pdf" and lands directly in the resource folder. Without a colon, find
                // gives npos and adding 1 wraps to 0, which keeps the whole address. The names "."
                // and ".." would mean folders and are passed over.
                const std::string name = fs::path(address.substr(address.find(':') + 1)).filename().string();
                if (!name.empty() && name != "." && name != "..") {
                    const fs::path file = fs::path(exporter.outputReosourcesFolder()) / name;
                    std::error_code code;
                    // Tests the entry itself without following a symbolic link, so a link whose
                    // target is gone counts as existing too. An existing entry is not written
                    // again, just linked.
                    if (!fs::exists(fs::symlink_status(file, code))) {
                        fs::create_directories(file.parent_path(), code);
                        if (auto data = reference->targetData())
                            data->writeToFile(file.string(), true);
                    }
                    address = "file://" + percentEncodedPath(file.string());
                }
            }
            // Comes after the local case so that it tests the final address. A cleared address
            // falls through to the choices below.
            if (isScriptAddress(address))
                address.clear();
            // Without an address, a title that starts with "http:" serves as one. Failing that, an
            // anchor without a target is opened, so that the closing tag below still has its
            // partner.
            if (!address.empty())
                markup += href(address);
            else if (shown.rfind("http:", 0) == 0)
                markup += href(shown);
            else
                markup += "<a>";
            if (button) {
                std::string made = makeButtonWithText(shown);
                markup += made.empty() ? escapedHTMLString(shown) : made;
            } else {
                markup += title();
            }
            markup += "</a>";
        }
    }

    platform::Error error;
    // The markup is wrapped in a whole page and read in the tidying mode, because comment text can
    // bring HTML that is not well-formed XML. The body element is then taken and renamed to become
    // the cell's content.
    auto document = platform::XMLDocument::withXMLString("<!DOCTYPE html><html><body>" + markup + "</body></html>",
                                                         platform::XMLDocumentTidyXML, &error);
    platform::XMLElement element;
    if (document && document.rootElement()) {
        auto bodies = document.rootElement().elementsForName("body");
        if (!bodies.empty()) {
            element = bodies.back();
            // A paragraph cannot hold blocks: the parsers of browsers would end it before them.
            element.setName(holdsBlocks(element) ? "div" : "p");
        }
    }
    // If parsing gave no body, the reason is logged and the markup is set as the text of a DIV, so
    // the cell still has content.
    if (!element) {
        platform::logf("%s", error.failureReason.c_str());
        element = platform::XMLElement("div");
        element.setStringValue(markup);
    }

    // Images in a comment refer to attachments of its text by file name. Each attachment is
    // exported and the image pointed at the copy.
    if (comment) {
        std::vector<platform::XMLElement> images;
        collectImages(element, images);
        const auto text = comment->text();
        for (auto& img : images) {
            std::string source = img.attributeValue("src").value_or("");
            if (source.rfind("file:///", 0) == 0)
                source = source.substr(8);
            else if (source.rfind("/", 0) == 0)
                source = source.substr(1);
            else
                continue;
            // Attachment names are compared in plain form, so "my%20pic.png" has to become "my
            // pic.png" first.
            source = percentDecodedPath(source);
            if (source.empty())
                continue;
            bool done = false;
            text.enumerateAttributes(
                text.fullRange(), [&](const platform::TextAttributes& attributes, platform::Range, bool& stop) {
                    if (!attributes.attachment || attributes.attachment->fileName != source)
                        return;
                    // The first attachment with the name settles the image and ends the search. If
                    // its data cannot be read as a picture, the image is taken out of the element.
                    stop = done = true;
                    auto image = platform::Image::withData(attributes.attachment->contents);
                    if (image && image->isValid())
                        img.setAttribute(
                            "src", percentEncodedPath(exporter.addImage(*image, source, std::nullopt, 3).value_or("")));
                    else
                        img.detach();
                });
            (void)done;
        }
    }
    // Takes the element out of the document it was parsed in, so that it can be added to the cell
    // of another tree.
    element.detach();
    return element;
}

// Makes one outer table row for each placement row. A first pass finds where the row ends, a
// second fills its cells, and a last one gives them a common height. Without a branch or an index
// the table comes back empty.
std::string QXHTMLContentArea::branchObjectsHTML(QXHTMLExport& exporter) {
    platform::XMLElement table("table");
    auto tableAttributes = [](platform::XMLElement& element) {
        element.addAttribute("cellspacing", "0");
        element.addAttribute("cellpadding", "0");
        element.addAttribute("border", "0");
        element.addAttribute("width", "100%");
    };
    tableAttributes(table);
    if (!m_branchNode)
        return table.XMLString();
    const auto& placement = QXEHTPlacementView::placementForNode(m_branchNode.get(), exporter.exportOptions());
    auto indexValue = placement.find("index");
    if (indexValue == placement.end() || !indexValue->second.isArray())
        return table.XMLString();
    const auto& index = indexValue->second.arrayValue();
    // Has to outlive the lambda's call, because entryOf returns references; it stands in for keys
    // without an entry, whose values then read as 0 or the fallback.
    static const PropertyValue::Dictionary noEntry;
    auto entryOf = [&](size_t position) -> const PropertyValue::Dictionary& {
        if (!index[position].isString())
            return noEntry;
        auto found = placement.find(index[position].stringValue());
        return found != placement.end() && found->second.isDictionary() ? found->second.dictionaryValue() : noEntry;
    };
    QXDocumentNode* document = m_branchNode->documentNode();
    // Groups neighbouring positions, so the index has to be ordered by row: rows 0, 0, 1 give the
    // ranges 0 to 2 and 2 to 3, with the end not included. Starting the end at one past the start
    // makes sure that the loop advances.
    for (size_t start = 0; start < index.size();) {
        const int64_t base = contentIntegerOf(entryOf(start), "row");
        size_t end = start + 1;
        while (end < index.size() && contentIntegerOf(entryOf(end), "row") <= base)
            ++end;
        platform::XMLElement tr("tr");
        table.addChild(tr);
        platform::XMLElement row = tr;
        // Several cells get a table of their own inside one outer cell. Placed directly in the
        // outer table, they would share its columns with other rows, and their widths would affect
        // each other.
        if (end - start > 1) {
            platform::XMLElement td("td");
            tr.addChild(td);
            platform::XMLElement inner("table");
            tableAttributes(inner);
            td.addChild(inner);
            platform::XMLElement innerRow("tr");
            inner.addChild(innerRow);
            row = innerRow;
        }
        // The tallest content met so far in this row, starting from a least height of 40.
        int maximum = 40;
        for (size_t position = start; position < end; ++position) {
            const auto& entry = entryOf(position);
            // The width is a percentage of ContentWidth: 25 gives 160 pixels and 33 gives 211, the
            // fraction being cut. Multiplying before dividing keeps the precision of the integers.
            const int column = static_cast<int>(contentIntegerOf(entry, "width") * ContentWidth / 100);
            std::shared_ptr<QXNode> object;
            // A hidden entry, or a key that matches nothing, leaves the object empty. The cell is
            // still written with its width, so its neighbours keep their places.
            if (contentIntegerOf(entry, "hidden") == 0 && index[position].isString()) {
                const std::string& key = index[position].stringValue();
                object = m_branchNode->nodeForId(key);
                // The key is looked up in the branch first, then among the document's pictures and
                // then its comments, as a placement can also hold objects that are not in the
                // branch.
                if (!object && document)
                    for (const auto& picture : document->pictures())
                        if (picture->uniqueId() == key)
                            object = picture;
                if (!object && document)
                    for (const auto& floating : document->comments())
                        if (floating->uniqueId() == key)
                            object = floating;
            }
            platform::XMLElement element = elementForNode(object, exporter);
            std::vector<platform::XMLElement> images;
            collectImages(element, images);
            int height = maximum;
            for (auto& img : images) {
                auto width = img.attributeValue("width"), imageHeight = img.attributeValue("height");
                if (!width || !imageHeight)
                    continue;
                int w = std::atoi(width->c_str()), h = std::atoi(imageHeight->c_str());
                // Shrinks an image that is too wide and keeps its proportions: 800 by 600 in a
                // column of 320 becomes 320 by 240. The height has to be computed before the width
                // is overwritten. Smaller images are not enlarged.
                if (w > column && w > 0) {
                    h = h * column / w;
                    w = column;
                    img.setAttribute("height", std::to_string(h));
                    img.setAttribute("width", std::to_string(w));
                }
                height = std::max(height, h);
            }
            maximum = std::max(maximum, height);
            platform::XMLElement td("td");
            td.addAttribute("width", std::to_string(column));
            td.addAttribute("height", std::to_string(height));
            td.addAttribute("align", contentStringOf(entry, "align", "left"));
            td.addAttribute("valign", contentStringOf(entry, "valign", "top"));
            td.addChild(element);
            row.addChild(td);
        }
        // The heights written above are provisional, since a later cell may be taller. With
        // contents of 40 and 240, both cells end at 240.
        for (auto& td : row.elementsForName("td"))
            td.setAttribute("height", std::to_string(maximum));
        start = end;
    }
    return table.XMLString();
}

std::string QXHTMLContentArea::getHTMLAsString(QXHTMLExport& exporter) {
    static int linkCounter = 0;
    m_styleBlocks.clear();
    const platform::Rect area = frame();
    auto link = std::dynamic_pointer_cast<QXHTMLLink>(linkDefinitionObject());
    // Puts the link back to x 0 and width 1 while keeping its y and height, so that each link of
    // the trail is rendered from the same starting frame.
    auto resetLinkFrame = [&] {
        auto box = link->frame();
        link->setFrame({0, box.origin.y, 1, box.size.height});
    };
    if (link) {
        // The new class name has to be set before the rules are read two steps below, so that they
        // are written for this name.
        link->usePredefinedStyle(platform::format("content_area_link_%d", ++linkCounter));
        link->setForceInline(true);
        resetLinkFrame();
        m_styleBlocks += link->getStyleBlocksAsString();
    }
    // Without a background picture the height follows from the page width at about 4 to 3: 800
    // gives 600.
    const int fallbackHeight = static_cast<int>(static_cast<float>(exporter.pageWidth()) / 1.33333f);
    // The percent sign is doubled because this text passes through format; the background variant
    // below is joined from strings and has a single one.
    std::string attributes =
        platform::format("style=\"WIDTH: 100%%; HEIGHT: %dpx; VERTICAL-ALIGN: top;\"", fallbackHeight);
    if (useBackgroundImage()) {
        const std::string path = getAbsoluteFilePath(backgroundImage());
        auto picture = platform::Image::withContentsOfFile(path);
        const double pw = picture ? picture->size().width : 0, ph = picture ? picture->size().height : 0;
        const std::string site =
            escapedHTMLString(percentEncodedPath(exporter.addResourceToResourceFolder(2, path).value_or("")));
        std::string position = "top left", repeat = "no-repeat", height = std::to_string(static_cast<int>(ph));
        // Placement 1 tiles the picture over a fixed height. Placement 0 centres it unless it is
        // wider than the area: a picture of 900 in an area of 700 starts at the left, so its left
        // edge stays visible. Other values leave it once at the top left.
        if (backgroundImagePlacement() == 1) {
            repeat = "repeat";
            height = "1200";
        } else if (backgroundImagePlacement() == 0) {
            position = static_cast<int>(pw) > area.size.width ? "top left" : "top center";
        }
        attributes = "style=\"background-position: " + position + "; background-image:url('" + site +
                     "'); BACKGROUND-REPEAT: " + repeat + "; WIDTH: 100%; HEIGHT: " + height +
                     "px; VERTICAL-ALIGN: top;\" ";
    }
    std::string html = "\n<!-- Start of ContentArea -->\n";
    html += "<table " + attributes + " border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n";
    const int offsetY = whereAmILocatorOffsetY(), offsetX = whereAmILocatorOffsetX();
    // The offset counts above and below the line: an offset of 10 and a font size of 12 give 36.
    // The row is written and keeps this height even when the trail is not shown.
    const double rowHeight = offsetY + (link ? link->fontSize() + 4 : 0) + offsetY;
    html += platform::format("<tr><td valign=\"top\" height=\"%f\" style=\"padding-top: %dpx; padding-left: %dpx\">",
                             rowHeight, offsetY, offsetX);
    if (showWhereAmILocator() && link) {
        html += platform::format("<SPAN style=\"FONT-SIZE: %fpx; FONT-FAMILY: %s; FONT-WEIGHT: %d", link->fontSize(),
                                 cssFontFamily(link->fontFace()).c_str(), link->fontWeight());
        if (link->fontItalic())
            html += "; FONT-STYLE: italic";
        html += "; COLOR: " + QXHTMLHelper::getHTMLRepresentationForColor(link->textColor()) + ";\">";
        // One link object serves the whole trail, so its text and id are set and rendered before
        // the next entry overwrites them. The separator goes between entries and not after the
        // last.
        const auto& trail = getWhereAmILocatorLinks();
        for (size_t i = 0; i < trail.size(); ++i) {
            resetLinkFrame();
            link->setText(trail[i].linkText(), true);
            link->setLinkId(trail[i].linkId());
            html += link->getHTMLAsString(exporter);
            if (i + 1 < trail.size())
                html += escapedHTMLString(whereAmILocatorSeperatorText()) + "&nbsp;\n";
        }
        html += "&nbsp;</SPAN>\n";
    }
    html += "</td></tr>\n";
    // Both paddings get 8 pixels on top of the template's values, so a top margin of 12 becomes
    // 20.
    html += platform::format("<tr><td valign=\"top\" style=\"padding-top: %dpx; padding-left: %dpx;\">\n",
                             getContentTopMargin() + 8, static_cast<int>(area.origin.x) + 8);
    html += branchObjectsHTML(exporter);
    return html + "</td></tr></table>" + "\n<!-- End of ContentArea -->\n";
}
