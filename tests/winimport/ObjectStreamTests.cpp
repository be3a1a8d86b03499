/*
 * Checks the import of Windows documents at three levels: the repository container with its named
 * sections, the stream of typed property records, and the objects built from those records. The
 * stream tests compose bytes with Stream, pass them to load, and then inspect the records through
 * storageOf or the finished objects through the object manager. Damaged input is expected to come
 * back as a false result with a reason, or as a nonzero code from the repository. The tests also
 * write a stream back and read it again, to show that nothing is lost on the way.
 */
#include "WINStreamWriter.h"

#include "winimport/QXBinPersistentStorage.h"
#include "winimport/QXBinPersistentStorageManager.h"
#include "winimport/QXPersistentObjectManager.h"
#include "winimport/QXWINNamedProperty.h"
#include "winimport/QXWINPropertyMap.h"
#include "winimport/QXWINRepository.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::LogCapture;
using testsupport::TemporaryFolder;
using wintest::Stream;

namespace {

// The storage manager is given a raw pointer to the object manager, so pom must be declared first:
// members are built in order and destroyed in reverse. Holding both by unique_ptr keeps that
// pointer valid when a Loaded is moved.
struct Loaded {
    std::unique_ptr<QXPersistentObjectManager> pom =
        std::make_unique<QXPersistentObjectManager>(QXPersistentObjectManager::winDocumentImportFactory());
    std::unique_ptr<QXBinPersistentStorageManager> storage = std::make_unique<QXBinPersistentStorageManager>(pom.get());
    bool ok = false;
    std::string failure;
};

// Records the outcome instead of asserting it, so the same helper serves valid and damaged
// streams. Tests that expect success must check ok before they use the storage.
Loaded load(const std::vector<uint8_t>& bytes) {
    Loaded loaded;
    loaded.ok = loaded.storage->loadFromData(platform::Data(bytes), false, &loaded.failure);
    return loaded;
}

// The lookup result is dereferenced and cast without a check, so the id must belong to a record in
// the loaded stream. Keep loaded alive while the reference is in use.
QXBinPersistentStorage& storageOf(Loaded& loaded, const std::string& id) {
    return static_cast<QXBinPersistentStorage&>(*loaded.storage->getStorageForId(id));
}

} // namespace

TEST(ObjectStream, PropertyTypes) {
    Stream stream;
    auto& object = stream.add("CUnknownThing");
    // The raw entries cover edge cases. The bool byte is 2, which must still read as true. "empty"
    // is a count of 1 followed by a two-byte terminator, while "zero" is a count of 0 with nothing
    // after it; both must load as an empty string. The int64 value does not fit in 32 bits, so a
    // truncated read would show.
    object.longValue("long", -1)
        .doubleValue("double", 2.5)
        .raw("bool", 2, {2})
        .string("string", u"AB")
        .string("string6", u"\u00e9t\u00e9", 6)
        .raw("empty", 3, {1, 0, 0, 0, 0, 0})
        .raw("zero", 3, {0, 0, 0, 0})
        .binary("binary", {1, 2, 3})
        .floatValue("float", 0.25f)
        .int64Value("int64", -5000000000LL);
    auto loaded = load(stream.bytes());
    ASSERT_TRUE(loaded.ok) << loaded.failure;
    auto& storage = storageOf(loaded, object.id());
    // Types 3 and 6 both load as text, yet the stored type must keep them apart.
    const struct {
        const char* name;
        int32_t type;
    } types[] = {{"long", 0},    {"double", 1}, {"bool", 2},  {"string", 3},
                 {"string6", 6}, {"binary", 5}, {"float", 7}, {"int64", 8}};
    for (const auto& t : types)
        EXPECT_EQ(storage.properties().at(t.name)->propertyType(), t.type) << t.name;
    int32_t longValue = 0;
    EXPECT_TRUE(storage.loadLong(longValue, "long"));
    EXPECT_EQ(longValue, -1);
    double doubleValue = 0;
    EXPECT_TRUE(storage.loadDouble(doubleValue, "double"));
    EXPECT_EQ(doubleValue, 2.5);
    bool boolValue = false;
    EXPECT_TRUE(storage.loadBOOL(boolValue, "bool"));
    EXPECT_TRUE(boolValue);
    EXPECT_EQ(storage.loadStringWithPropertyName("string"), "AB");
    EXPECT_EQ(storage.loadStringWithPropertyName("string6"), "\u00e9t\u00e9");
    EXPECT_EQ(storage.loadStringWithPropertyName("empty"), "");
    EXPECT_EQ(storage.loadStringWithPropertyName("zero"), "");
    EXPECT_EQ(storage.loadBinaryDataWithPropertyName("binary")->toVector(), (std::vector<uint8_t>{1, 2, 3}));
    float floatValue = 0;
    EXPECT_TRUE(storage.loadFloat(floatValue, "float"));
    EXPECT_EQ(floatValue, 0.25f);
    int64_t int64Value = 0;
    EXPECT_TRUE(storage.loadInt64(int64Value, "int64"));
    EXPECT_EQ(int64Value, -5000000000LL);
    // Numbers convert; other kinds are refused and leave the target alone.
    EXPECT_TRUE(storage.loadDouble(doubleValue, "int64"));
    EXPECT_EQ(doubleValue, -5000000000.0);
    // Set to a value the stream does not hold, so the check below shows that neither refused load
    // wrote to it.
    longValue = 7;
    EXPECT_FALSE(storage.loadLong(longValue, "string"));
    EXPECT_FALSE(storage.loadLong(longValue, "missing"));
    EXPECT_EQ(longValue, 7);
    // The stream written again reads the same.
    auto written = loaded.storage->saveToData();
    ASSERT_TRUE(written);
    auto reread = load(written->toVector());
    ASSERT_TRUE(reread.ok) << reread.failure;
    auto& again = storageOf(reread, object.id());
    // An equal property count shows that no property was dropped in writing, including those not
    // compared one by one.
    EXPECT_EQ(again.properties().size(), storage.properties().size());
    EXPECT_EQ(again.loadStringWithPropertyName("string6"), "\u00e9t\u00e9");
    EXPECT_TRUE(again.loadInt64(int64Value, "int64"));
    EXPECT_EQ(int64Value, -5000000000LL);
}

TEST(ObjectStream, DamagedStreamsFailCleanly) {
    Stream good;
    good.add("CNode").string("Name", u"x").longValue("Count", 3);
    const std::vector<uint8_t> whole = good.bytes();
    // Every cut of a valid stream fails with a reason; none crashes or reads past the end.
    for (size_t length = 0; length < whole.size(); ++length) {
        auto loaded = load(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        EXPECT_FALSE(loaded.ok) << length;
        EXPECT_FALSE(loaded.failure.empty()) << length;
        // A cut may fall after a record has begun, but a failed load must not leave partly read
        // objects behind.
        EXPECT_TRUE(loaded.storage->getContainedObjects().empty()) << length;
    }
    auto bytes = [](std::initializer_list<uint8_t> list) { return std::vector<uint8_t>(list); };
    // The first four bytes are the object count, lowest byte first. {0, 0, 0, 1} is 0x01000000 =
    // 16777216, the first count refused; {0xFF, 0xFF, 0xFF, 0x00} is one less and fails because no
    // records follow. A count of 0 is a valid, empty stream.
    const struct {
        const char* name;
        std::vector<uint8_t> data;
        bool ok;
    } cases[] = {
        {"no objects", bytes({0, 0, 0, 0}), true},
        {"count at the limit", bytes({0, 0, 0, 1}), false},
        {"huge count, no records", bytes({0xFF, 0xFF, 0xFF, 0x00}), false},
        {"label length beyond the data", bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'C'}), false},
        {"label not ASCII", bytes({1, 0, 0, 0, 1, 0, 0, 0, 0xC3}), false},
    };
    for (const auto& c : cases) {
        auto loaded = load(c.data);
        EXPECT_EQ(loaded.ok, c.ok) << c.name << ": " << loaded.failure;
    }
    // Each stream is sound up to its one property: type 4 without a value, the unknown type 9, a
    // text count of 0xFFFFFFFF with one character present, and a binary length of 0x7FFFFFFF with
    // one byte present. The last is the largest positive 32-bit signed number, so a test for
    // negative lengths would not catch it.
    Stream variant, unknown, longText, longBinary;
    variant.add("CNode").raw("V", 4, {});
    unknown.add("CNode").raw("V", 9, {0, 0, 0, 0});
    longText.add("CNode").raw("T", 3, {0xFF, 0xFF, 0xFF, 0xFF, 'A', 0});
    longBinary.add("CNode").raw("B", 5, {0xFF, 0xFF, 0xFF, 0x7F, 1});
    for (const auto* stream : {&variant, &unknown, &longText, &longBinary}) {
        auto loaded = load(stream->bytes());
        EXPECT_FALSE(loaded.ok);
        // The reason must mention the property, which shows that reading got past the record's
        // label.
        EXPECT_NE(loaded.failure.find("property"), std::string::npos) << loaded.failure;
    }
    EXPECT_FALSE(load({}).ok);
}

TEST(ObjectStream, DuplicatesAndUnknownLabels) {
    Stream stream;
    tagGUID guid{};
    guid[0] = 7;
    stream.add("CUrlLink", guid).string("UrlPath", "first").string("UrlPath", "second");
    stream.add("CMailLink", guid).string("UrlPath", "third");
    auto& unknown = stream.add("CNoSuchClass");
    auto loaded = load(stream.bytes());
    ASSERT_TRUE(loaded.ok) << loaded.failure;
    // The first object stays registered and is loaded from the second record.
    auto object = loaded.pom->getObjectById(stringWithWinGUID(guid));
    ASSERT_TRUE(object);
    EXPECT_STREQ(object->className(), "QXWINUrlLink");
    auto& record = storageOf(loaded, stringWithWinGUID(guid));
    // Object and record now disagree: the class follows the first label, the stored type the
    // second. Code that needs the class must not derive it from the record.
    EXPECT_EQ(record.getType(), "CMailLink");
    EXPECT_EQ(record.loadStringWithPropertyName("UrlPath"), "third");
    // Two properties of one name: the later wins.
    Stream twice;
    auto& node = twice.add("CNode").string("Name", "one").string("Name", "two");
    auto again = load(twice.bytes());
    EXPECT_EQ(storageOf(again, node.id()).loadStringWithPropertyName("Name"), "two");
    // An unknown label gives a plain object that loads without error.
    auto plain = loaded.pom->getObjectById(unknown.id());
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->className(), "QXPersistentObject");
    // The class is generic, but the label read from the stream is kept on the object.
    EXPECT_EQ(plain->originalStorageLabel(), "CNoSuchClass");
}

TEST(ObjectStream, TypedLoaders) {
    Stream stream;
    auto& target = stream.add("CTextNote");
    auto& object = stream.add("CUnknown");
    // Forty bytes are two 16-byte ids and a remainder of 8. The first id is the target's, the
    // second, all 0x55, matches no object, and the remainder is too short for an id, so the list
    // loads with one entry.
    std::vector<uint8_t> forty(40, 0);
    std::copy(target.guid().begin(), target.guid().end(), forty.begin());
    std::fill(forty.begin() + 16, forty.begin() + 32, 0x55);
    object.longValue("Long300", 300)
        .longValue("Minus7", -7)
        .binary("Rect12", std::vector<uint8_t>(12, 1))
        .rect("Rect", 10, 20, 110, 70)
        .binary("Forty", forty)
        .binary("Missing", std::vector<uint8_t>(16, 0x33))
        .int64Value("Wide", 5)
        .binary("Data", {1});
    auto loaded = load(stream.bytes());
    ASSERT_TRUE(loaded.ok) << loaded.failure;
    auto& storage = storageOf(loaded, object.id());
    uint8_t small = 0;
    EXPECT_TRUE(storage.loadUnsignedChar(small, "Long300"));
    // 300 is 256 + 44, and only the low byte fits the target.
    EXPECT_EQ(small, 44);
    int32_t missing = 9;
    EXPECT_FALSE(storage.loadInt(missing, "Nothing"));
    EXPECT_EQ(missing, 9);
    tagRECT rect;
    // Twelve bytes are too few for four 32-bit edges, so the load is refused.
    EXPECT_FALSE(storage.loadWinRect(rect, "Rect12"));
    EXPECT_TRUE(storage.loadWinRect(rect, "Rect"));
    // The stream holds edges, the result a size: 110 - 10 gives a width of 100 and 70 - 20 a
    // height of 50.
    EXPECT_EQ(rect.rect(), platform::Rect(10, 20, 100, 50));
    auto list = storage.loadArrayAsBinaryWithPropertyName("Forty");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->objectId(), target.id());
    // The 16 bytes form a whole id, but no object carries it, so the reference is null.
    EXPECT_FALSE(storage.loadObjectRefWithPropertyName("Missing"));
    EXPECT_TRUE(storage.loadArrayAsBinaryWithPropertyName("Nothing").empty());
    auto variant = storage.loadWinComVariantWithPropertyName("Minus7");
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->type(), QXWINComVariant::VT_I4);
    EXPECT_EQ(variant->intValue(), -7);
    LogCapture log;
    // Unlike the long above, 64-bit and binary properties give no variant.
    EXPECT_FALSE(storage.loadWinComVariantWithPropertyName("Wide"));
    EXPECT_FALSE(storage.loadWinComVariantWithPropertyName("Data"));
    // Saving variants: by type; an empty variant is refused.
    QXWINComVariant value;
    EXPECT_FALSE(storage.saveWinComVariant(value, "V"));
    value.setUnsignedShortValue(65535);
    EXPECT_TRUE(storage.saveWinComVariant(value, "V"));
    int16_t shortValue = 0;
    EXPECT_TRUE(storage.loadShort(shortValue, "V"));
    // 65535 is stored as the 16 bits 0xFFFF, which read as a signed short are -1.
    EXPECT_EQ(shortValue, -1);
}

TEST(ObjectStream, MapsOfNamedProperties) {
    Stream stream;
    auto& a = stream.add("Property").string("PropertyName", "BranchShape").longValue("Value", 3);
    auto& b = stream.add("Property").string("PropertyName", "BranchShape").longValue("Value", 4);
    auto& c = stream.add("Property").string("PropertyName", "FontColor").string("Value", "12");
    auto& noKey = stream.add("CTextNote");
    auto& map = stream.add("PropertyGroup");
    // Four entries are listed but two remain: a and b share the key BranchShape, and noKey is a
    // text note without a property name. Which of the two BranchShape values wins is not checked.
    map.list("Properties", {&a, &b, &c, &noKey});
    // The map may come before its entries are loaded, and may even list itself.
    auto& self = stream.add("PropertyGroup");
    self.list("Properties", {&self, &c});
    LogCapture log;
    auto loaded = load(stream.bytes());
    ASSERT_TRUE(loaded.ok) << loaded.failure;
    auto properties = std::dynamic_pointer_cast<QXWINPropertyMap>(loaded.pom->getObjectById(map.id()))->properties();
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<QXWINNamedProperty>(properties.at("FontColor"))->propertyValue()->stringValue(),
              "12");
    // Unusable entries are reported in the log only; the load itself has succeeded.
    EXPECT_TRUE(log.contains("Size does not match"));
    EXPECT_TRUE(log.contains("does not conform"));
    // Here both entries count, the group itself as well as c, so a group may be an entry of a map.
    EXPECT_EQ(std::dynamic_pointer_cast<QXWINPropertyMap>(loaded.pom->getObjectById(self.id()))->properties().size(),
              2u);
}

TEST(Repository, HeaderPayloadAndSections) {
    Stream stream;
    stream.add("CNode");
    const auto streamBytes = stream.bytes();
    // QuennixData stands second, so finding it means stepping over "Other" by its stated size.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> sections = {{"Other", {9, 9}},
                                                                                {"QuennixData", streamBytes}};
    for (bool compress : {false, true}) {
        QXWINRepository repository;
        ASSERT_EQ(repository.load(wintest::repository(sections, compress)), 0) << compress;
        EXPECT_EQ(repository.isCompressed(), compress);
        EXPECT_EQ(repository.loadSectionForName("QuennixData")->toVector(), streamBytes);
        EXPECT_EQ(repository.loadSectionForName("Other")->toVector(), (std::vector<uint8_t>{9, 9}));
        // Section names are matched with regard to case.
        EXPECT_FALSE(repository.loadSectionForName("quennixdata"));
    }
    QXWINRepository repository;
    auto empty = wintest::repository({}, false);
    // With no sections the file is just its 57-byte header, so the 56-byte cut below is one byte
    // short of a header and is refused.
    EXPECT_EQ(empty.length(), 57u);
    EXPECT_EQ(repository.load(empty), 0);
    EXPECT_FALSE(repository.loadSectionForName("QuennixData"));
    EXPECT_EQ(repository.load(empty.subdata(0, 56)), 1);
    auto bytes = empty.toVector();
    bytes[0] = 1;
    EXPECT_EQ(repository.load(platform::Data(bytes)), 1);
    // The same repository had loaded successfully before, so a failed load must also discard the
    // earlier contents.
    EXPECT_FALSE(repository.data());
    for (int adjustment : {-1, 1, 1 << 20})
        EXPECT_EQ(repository.load(wintest::repository(sections, true, adjustment)), 1) << adjustment;
    auto huge = wintest::repository(sections, true).toVector();
    // Offsets 53 to 56 are the last four bytes of the header; set to 0xFF they form the largest
    // 32-bit number.
    huge[53] = huge[54] = huge[55] = huge[56] = 0xFF;
    EXPECT_EQ(repository.load(platform::Data(huge)), 1);
    // A section whose size runs past the payload ends the search.
    auto cut = wintest::repository({{"A", {1, 2, 3}}, {"QuennixData", {4}}}, false).toVector();
    // The payload starts at 57 and the name "A" takes two bytes, so the size field starts at 59.
    // Setting its second byte turns the size 3 into 0xFF03 = 65283, far past the payload.
    cut[57 + 2 + 1] = 0xFF;
    // Loading does not detect the bad size; it only shows when a section is looked up.
    ASSERT_EQ(repository.load(platform::Data(cut)), 0);
    EXPECT_FALSE(repository.loadSectionForName("QuennixData"));
    TemporaryFolder folder;
    // A file that cannot be read gives 4, distinct from the 1 given for bad contents.
    EXPECT_EQ(repository.loadFromFile(folder.file("missing.qxp")), 4);
}
