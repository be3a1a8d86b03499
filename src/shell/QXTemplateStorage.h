#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QXTemplateFolder;
class QXTemplateItem;

inline constexpr const char QXTemplateStorageStateDidChangeNotificationName[] =
    "QXTemplateStorageStateDidChangeNotification";

// The application's catalogue of templates: the packs that come with it and those the user installed (each a
// category per category of its "templates.plist"), the templates in the user's templates folders (the
// dynamic "User templates" category, rescanned on request), and the "All" category in front. A template is
// identified by its file path.
class QXTemplateStorage {
public:
    // The one store, made and loaded on first use.
    static QXTemplateStorage& sharedStorage();
    // Discards the shared store; the next sharedStorage loads a new one.
    static void reset();
    // Whether the path's extension (in lower case) is one a user template may have.
    static bool isSupportedType(const std::string& path);
    // The preview of a template file: a picture beside it with its name (".jpg", then ".png"), else the
    // preview inside its package, else the generic document picture.
    static std::optional<platform::Image> previewImageForPath(const std::string& path);

    std::vector<std::shared_ptr<QXTemplateFolder>> categories() const { return m_categories; }
    std::shared_ptr<QXTemplateFolder> categoriesAtIndex(size_t index) const;
    std::shared_ptr<QXTemplateItem> itemAtPath(const std::string& path) const;
    // The items of the categories at the indexes, each shown once (under the first category that has it);
    // `ranges` receives each used category's (start, length) and `indexes` the categories used. One index of a
    // category with sub-categories stands for those.
    std::vector<std::shared_ptr<QXTemplateItem>> itemsForCategoryIndexes(const std::set<size_t>& indexes,
                                                                         std::vector<std::pair<size_t, size_t>>* ranges,
                                                                         std::set<size_t>* used = nullptr) const;
    std::vector<std::shared_ptr<QXTemplateItem>> itemsForCategoryIndexes(const std::set<size_t>& indexes) const {
        return itemsForCategoryIndexes(indexes, nullptr);
    }
    // The template under "QXDefaultTemplateKey", else the first template of the category after "All".
    std::shared_ptr<QXTemplateItem> defaultTemplateItem() const;
    // Rescans the user templates folders and posts QXTemplateStorageStateDidChangeNotificationName.
    void updateDynamicItems();
    bool isDynamicFolder(const QXTemplateFolder& folder) const;
    int64_t mode() const { return m_mode; }
    // A different mode discards the shared store.
    void setMode(int64_t mode);
    // The packs that were skipped at loading, with the reasons.
    const std::vector<platform::Error>& packProblems() const { return m_packProblems; }

    // The folders whose templates the "User templates" category shows: the preference's folder and the one
    // documents are saved into as templates.
    static std::vector<std::string> userTemplateFolders();

private:
    QXTemplateStorage() = default;
    void load();
    void loadPack(const std::string& path);
    void loadUserFolders();
    // Adds the user templates of a folder not yet in `paths`.
    void addUserTemplates(const std::string& folder, std::vector<std::string>& paths);
    void rebuildFrontCategories();

    std::map<std::string, std::shared_ptr<QXTemplateItem>> m_items;
    std::vector<std::shared_ptr<QXTemplateFolder>> m_categories;
    std::vector<std::shared_ptr<QXTemplateFolder>> m_dynamics;
    int64_t m_mode = 0;
    std::vector<platform::Error> m_packProblems;
};
