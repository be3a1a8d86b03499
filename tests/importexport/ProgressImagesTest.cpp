#include "importexport/QXDOCXDocumentImporter.h"
#include "importexport/QXDocumentImporter.h"
#include "importexport/QXImporters.h"
#include "importexport/QXPowerPointDocumentImporter.h"
#include "importexport/QXProgressSession.h"
#include "importexport/QXZVDXDocumentImporter.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

// The converter importers name their panel images by type, and every image of the progress panels loads
// from the resources as a 48-point picture that is neither empty nor one flat colour.
TEST(ProgressImages, ImportAndPackImagesLoadAndShowOnTheirPanels) {
    registerImporters();
    const std::pair<std::string, std::string> importers[] = {
        {QXWordDocumentType, "i_word"}, {QXPowerPointDocumentType, "i_powerpoint"}, {QXWindowsDocumentType, "i_zvdx"}};
    for (const auto& [type, name] : importers)
        EXPECT_EQ(QXDocumentImporter::iconNameForType(type), name) << type;

    for (const char* name : {"i_word", "i_powerpoint", "i_zvdx", "i_packngo"}) {
        auto image = platform::Image::named(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->size().width, 48) << name;
        EXPECT_EQ(image->size().height, 48) << name;
        auto bitmap = image->bestRepresentationForPixels(48, 48);
        ASSERT_TRUE(bitmap) << name;
        auto corner = bitmap->colorAtPixel(0, 0);
        auto middle = bitmap->colorAtPixel(bitmap->pixelsWide() / 2, bitmap->pixelsHigh() / 2);
        EXPECT_NE(corner.alphaComponent(), middle.alphaComponent()) << name << ": a drawing on a clear ground";

        QXProgressSession session("Import", name, "Working", false);
        EXPECT_TRUE(session.panel().imageView().image()) << name;
    }
}
