/*
 * Exports the first top-level branch of a document as a web site into a folder. The branch and the
 * template are checked first, then the pages are made in memory as a tree of file wrappers,
 * written to a staging folder and moved into place. The staging folder lies inside the target so
 * that the moves can be plain renames, which do not work across file systems.
 */
#include "SiteExport.h"

#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXPageDefinitionGenerator.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "utilities/QuennixErrors.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileWrapper.h"
#include "platform/foundation/PropertyValue.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool fail(platform::Error* error, const std::string& reason) {
    if (error)
        *error = errorWithFailureReason(reason);
    return false;
}

// Moves what `from` holds into `to`: files (and links) replace what stands there by rename, which replaces a
// link instead of writing through it; folders merge into real folders of the same name.
bool moveInto(const fs::path& from, const fs::path& to, platform::Error* error) {
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(from, code)) {
        const fs::path target = to / entry.path().filename();
        // Looks at the link itself, so a link to a folder is not taken for a real one.
        const auto status = fs::symlink_status(target, code);
        // Merging keeps the other files of an existing folder: the site's "zvfiles" goes into a
        // real "zvfiles" entry by entry, while a link of that name is replaced below.
        if (entry.is_directory() && !entry.is_symlink() && fs::is_directory(status) && !fs::is_symlink(status)) {
            if (!moveInto(entry.path(), target, error))
                return false;
            continue;
        }
        // A rename cannot put a file over a folder, and removing the folder would lose what it
        // holds.
        if (fs::is_directory(status) && !fs::is_symlink(status))
            return fail(error, "'" + target.string() + "' is a folder in the way of a file of the site");
        // A rename cannot put a folder over a file or link either, so that goes first; remove
        // takes a link, not what it points to.
        if (entry.is_directory() && fs::exists(status))
            fs::remove(target, code);
        // A rename that succeeds clears `code`, so an error from an earlier call is not reported
        // here.
        fs::rename(entry.path(), target, code);
        if (code)
            return fail(error, "cannot write '" + target.string() + "': " + code.message());
    }
    return true;
}

std::shared_ptr<QXPageDefinitionGenerator> loadTemplate(const std::string& name, platform::Error* error) {
    std::string path = name;
    // An existing path wins over a bundled template of the same name.
    if (name.empty() || !fs::exists(name)) {
        const std::string bundled = platform::Bundle::main().pathForResource(name.empty() ? "Standard" : name, "tdf",
                                                                            "Html/Templates");
        if (bundled.empty()) {
            fail(error, "no template '" + name + "' (give a .tdf file or the name of a bundled template)");
            return nullptr;
        }
        path = bundled;
    }
    auto generator = QXPageDefinitionGenerator::templateWithContentsOfFile(path, error);
    if (!generator && error && error->failureReason.empty())
        *error = errorWithFailureReason("'" + path + "' is not a site template");
    return generator;
}

} // namespace

bool exportSite(const std::shared_ptr<QXDocumentNode>& document, const std::string& folder,
                const std::string& templateName, platform::Error* error) {
    if (document->rootBranches().empty())
        return fail(error, "the document has no branch to export");
    auto generator = loadTemplate(templateName, error);
    if (!generator)
        return false;
    // A reference to the document's own set, so defaults filled in here stay with the document.
    auto& options = document->optionsForName("export.html");
    if (options.empty())
        options = QXHTMLExport::defaultExportOptions();
    QXHTMLExport site;
    site.setPageGenerator(generator);
    const fs::path target = fs::absolute(folder);
    site.setOutputReosourcesFolder((target / "zvfiles").string());
    auto wrapper = platform::FileWrapper::directory();
    site.exportToHTMLForDocument(document, document->rootBranches().front().get(), *wrapper, false);

    std::error_code code;
    // The link's own status also finds a link that leads nowhere, while is_directory follows
    // links, so a link to a folder is accepted as the target.
    if (fs::exists(fs::symlink_status(target, code)) && !fs::is_directory(target))
        return fail(error, "'" + folder + "' is not a folder");
    fs::create_directories(target, code);
    if (code)
        return fail(error, "cannot create the folder: " + code.message());
    // Written beside, then moved in: an unfinished site never mixes with what the folder held.
    const fs::path staging = target / (".site-" + std::to_string(::getpid()));
    // An ended process may have had the same number and left its folder behind; its files must not
    // join this site.
    fs::remove_all(staging, code);
    if (!wrapper->writeToPath(staging.string(), error)) {
        fs::remove_all(staging, code);
        return false;
    }
    const bool moved = moveInto(staging, target, error);
    // Needed after success too, since merged folders stay behind in the staging folder, emptied.
    fs::remove_all(staging, code);
    return moved;
}
