#include "winimport/PersistentObjectStorage.h"
#include "winimport/QXFileHandle.h"
#include "winimport/QXPersistentObjectManager.h"
#include "winimport/QXWINClasses.h"
#include "winimport/QXWINTimeType.h"

#include "platform/foundation/Exception.h"
#include "platform/text/TextUtilities.h"

#include <gtest/gtest.h>

namespace {

QXPersistentObjectManager windowsManager() {
    return QXPersistentObjectManager(QXPersistentObjectManager::winDocumentImportFactory());
}

} // namespace

TEST(PersistentObjects, IdsRegistryAndOwners) {
    QXPersistentObjectManager pom;
    auto fresh = pom.createObjectWithType("QXPersistentObject", std::nullopt);
    auto nullId = pom.createObjectWithType("QXPersistentObject", std::string(kID_NULL_OBJECT));
    for (const auto& object : {fresh, nullId}) {
        EXPECT_EQ(object->objectId().size(), 38u);
        EXPECT_EQ(object->objectId().front(), '{');
        EXPECT_NE(object->objectId(), kID_NULL_OBJECT);
        EXPECT_EQ(object->objectId(), platform::uppercaseString(object->objectId()));
    }
    EXPECT_NE(fresh->objectId(), nullId->objectId());

    // A taken id: the first object stays registered.
    auto first = pom.createObjectWithType("QXPersistentObject", std::string("A"));
    auto second = pom.createObjectWithType("QXPersistentObject", std::string("A"));
    EXPECT_EQ(pom.getObjectById("A"), first);
    EXPECT_EQ(second->objectId(), "A");
    EXPECT_EQ(pom.size(), 3u);
    EXPECT_FALSE(pom.addObject(second));

    // Removing: only a registered id, and exactly that entry.
    QXPersistentObjectManager other;
    auto stranger = other.createObjectWithType("QXPersistentObject", std::string("B"));
    EXPECT_FALSE(pom.removeObject(*stranger));
    EXPECT_EQ(pom.size(), 3u);
    EXPECT_TRUE(pom.removeObject(*first));
    EXPECT_EQ(pom.getObjectById("A"), nullptr);
    EXPECT_EQ(pom.getObjectById(fresh->objectId()), fresh);
    EXPECT_EQ(pom.size(), 2u);

    // Owners: a new owner marks the object dirty, the same owner changes nothing.
    EXPECT_FALSE(fresh->isDirty());
    fresh->setOwner(nullId);
    EXPECT_TRUE(fresh->isDirty());
    fresh->setDirty(false);
    fresh->setOwner(nullId);
    EXPECT_FALSE(fresh->isDirty());
    auto child = fresh->createDefWithType("QXPersistentObject");
    EXPECT_EQ(child->owner(), fresh);
    EXPECT_EQ(child->originalStorageLabel(), "QXPersistentObject");
    QXPersistentObjectManager factory(QXPersistentObjectManager::FactoryDictionary{});
    auto plain = factory.createObjectWithStorageLabel("Anything", std::nullopt);
    EXPECT_STREQ(plain->className(), "QXPersistentObject");
    EXPECT_EQ(plain->originalStorageLabel(), "Anything");

    EXPECT_THROW(pom.createObjectWithType("QXNoSuchClass", std::nullopt), platform::InternalInconsistencyException);
}

TEST(PersistentObjects, WindowsFactoryLabels) {
    auto pom = windowsManager();
    EXPECT_EQ(QXPersistentObjectManager::winDocumentImportFactory().size(), 175u);
    const struct {
        const char* label;
        const char* className;
    } cases[] = {
        {"CTimeTypeDaily", "QXWINTimeType"},
        {"CTimeType", "QXWINTimeType"},
        {"MapStyle1RootNodeMM", "QXWINMainNode"},
        {"MapStyle2RootNodeTD_Image", "QXWINMainNodeShapeSquare"},
        {"MapStyle4RootNodeLR_Image", "QXWINMainNodeShapeSquareRound"},
        {"MapStyle5RootNodeLR_Image", "QXWINMainNode"},
        {"MapStyle10RootNodeTD", "QXWINMainNode"},
        {"SubNodeMM", "QXWINMZVSubNode"},
        {"SubNodeLR_Image", "QXWINMZVSubNode"},
        {"SubNodeTD", "QXPersistentObject"},
        {"MapStyle11RootNodeMM", "QXPersistentObject"},
        {"CFileHandle", "QXFileHandle"},
        {"Property", "QXWINNamedProperty"},
        {"CBoundaryLines", "QXWINBoundaryView"},
        {"CArrowBranchView1", "QXWINMZVLineBranch"},
    };
    for (const auto& c : cases) {
        auto object = pom.createObjectWithStorageLabel(c.label, std::nullopt);
        ASSERT_TRUE(object) << c.label;
        EXPECT_STREQ(object->className(), c.className) << c.label;
        EXPECT_EQ(object->originalStorageLabel(), c.label);
    }
    // Every class the factory names exists.
    for (const auto& [label, className] : QXPersistentObjectManager::winDocumentImportFactory())
        EXPECT_TRUE(QXPersistentObjectManager::isClassRegistered(className)) << className;

    QXPersistentObjectManager html(QXPersistentObjectManager::htmlExportFactory());
    EXPECT_EQ(html.storageLabelForClassName("QXHTMLPage"), "CPageDef");
    EXPECT_FALSE(html.storageLabelForClassName("QXNoLabel"));
    QXPersistentObjectManager plain;
    EXPECT_EQ(plain.storageLabelForClassName("QXAnything"), "QXAnything");
    EXPECT_EQ(plain.classNameForStorageLabel("QXAnything"), "QXAnything");
}

TEST(PersistentObjects, XMLStorage) {
    registerWindowsEditionClasses();
    QXPersistentObjectManager pom(QXPersistentObjectManager::FactoryDictionary{{"CFileHandle", "QXFileHandle"}});
    auto owner = std::dynamic_pointer_cast<QXFileHandle>(pom.createObjectWithStorageLabel("CFileHandle", "{OWNER}"));
    auto handle = std::dynamic_pointer_cast<QXFileHandle>(pom.createObjectWithStorageLabel("CFileHandle", "{H}"));
    handle->setFilePath("C:\\Pictures\\sky\nline.png");
    handle->setOwner(owner);

    platform::XMLDocument document(platform::XMLElement("Document"));
    storePersistentObject(document, *owner, &pom, false);
    storePersistentObject(document, *handle, &pom, false);
    storePersistentObject(document, *handle, &pom, false);
    auto root = document.rootElement();
    ASSERT_EQ(root.childElements().size(), 2u);
    auto element = root.childElements()[1];
    EXPECT_EQ(element.name(), "CFileHandle");
    EXPECT_EQ(element.attributeValue("OId"), "{H}");
    EXPECT_EQ(element.attributeValue("Owner"), "{OWNER}");
    EXPECT_EQ(element.attributeValue("FilePath"), "C:\\Pictures\\sky line.png");

    // References and lists: no object writes nothing, an empty piece is skipped, unknown ids add nothing.
    platform::XMLElement holder("Holder");
    root.addChild(holder);
    saveObjectRef(holder, nullptr, "None", &pom, false);
    EXPECT_FALSE(holder.attributeValue("None"));
    saveObjectRef(holder, handle.get(), "One", &pom, false);
    EXPECT_EQ(holder.attributeValue("One"), "{H}");
    holder.setAttribute("List", "{OWNER};;{H};{MISSING};");

    QXPersistentObjectManager reader(QXPersistentObjectManager::FactoryDictionary{{"CFileHandle", "QXFileHandle"}});
    auto loadedOwner = persistentObjectForObjectId(document, "{OWNER}", &reader);
    ASSERT_TRUE(loadedOwner);
    EXPECT_FALSE(loadedOwner->owner());
    EXPECT_FALSE(loadedOwner->isDirty());
    auto list = loadArrayForAttributeName(holder, "List", &reader);
    ASSERT_EQ(list.size(), 2u);
    auto loaded = std::dynamic_pointer_cast<QXFileHandle>(list[1]);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->filePath(), "C:/Pictures/sky line.png");
    EXPECT_EQ(loaded->owner(), loadedOwner);
    EXPECT_TRUE(loaded->isDirty());
    EXPECT_FALSE(loadObjectRefForAttributeName(holder, "None", &reader));
    EXPECT_TRUE(loadArrayForAttributeName(holder, "Absent", &reader).empty());

    // An owner that is not registered is refused; quotes in ids are plain text, not part of an expression.
    QXPersistentObjectManager empty(QXPersistentObjectManager::FactoryDictionary{{"CFileHandle", "QXFileHandle"}});
    EXPECT_THROW(persistentObjectForObjectId(document, "{H}", &empty), platform::InternalInconsistencyException);
    platform::XMLElement quoted("CFileHandle");
    quoted.setAttribute("OId", "a' or '1'='1");
    root.addChild(quoted);
    EXPECT_TRUE(elementForObjectId(document, "a' or '1'='1"));
    EXPECT_FALSE(elementForObjectId(document, "' or '1'='1"));
    platform::XMLDocument other(platform::XMLElement("NotDocument"));
    EXPECT_FALSE(elementForObjectId(other, "{H}"));
}

namespace {

// An object that loads the object its "Next" attribute names, as template definitions load their children.
class LinkedObject : public QXPersistentObject {
public:
    QX_PERSISTENT_CLASS(LinkedObject)
    bool loadFromXMLElement(const platform::XMLElement& element) override {
        next = loadObjectRefForAttributeName(element, "Next", pom());
        return QXPersistentObject::loadFromXMLElement(element);
    }
    std::shared_ptr<QXPersistentObject> next;
};

} // namespace

TEST(PersistentObjects, XMLReferenceCyclesEnd) {
    QXPersistentObjectManager::registerClass("LinkedObject", [] { return std::make_shared<LinkedObject>(); });
    platform::XMLDocument document(platform::XMLElement("Document"));
    auto root = document.rootElement();
    for (const char* id : {"{A}", "{B}"}) {
        platform::XMLElement element("Linked");
        element.setAttribute("OId", id);
        element.setAttribute("Next", std::string(id) == "{A}" ? "{B}" : "{A}");
        root.addChild(element);
    }
    QXPersistentObjectManager pom(QXPersistentObjectManager::FactoryDictionary{{"Linked", "LinkedObject"}});
    auto first = persistentObjectForObjectId(document, "{A}", &pom);
    ASSERT_TRUE(first);
    size_t chain = 0;
    for (auto* object = static_cast<LinkedObject*>(first.get()); object->next;
         object = static_cast<LinkedObject*>(object->next.get()))
        ++chain;
    EXPECT_GT(chain, 10u);
    EXPECT_LT(chain, 1000u);
}

TEST(FileHandles, PathsForImporting) {
    registerWindowsEditionClasses();
    auto pom = windowsManager();
    auto handle =
        std::dynamic_pointer_cast<QXFileHandle>(pom.createObjectWithStorageLabel("CFileHandle", std::nullopt));
    EXPECT_EQ(QXFileHandle::removeTagFromFilePath(std::string("C:\\Pictures\\sky.png")), "C:/Pictures/sky.png");
    EXPECT_EQ(QXFileHandle::removeTagFromFilePath(std::string("$MMCDIR\\Animals\\cat.png")), "/Animals/cat.png");
    EXPECT_EQ(QXFileHandle::removeTagFromFilePath(std::nullopt), "");
    handle->setFilePath("/pictures/a.png");
    EXPECT_EQ(handle->getFilePathForWinImporting(), "/pictures/a.png");
    EXPECT_EQ(handle->fileExtention(), "png");
    EXPECT_EQ(handle->fileName(), "a");
}
