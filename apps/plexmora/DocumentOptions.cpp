/*
 * Carries out what the command line asks of one open document in a fixed order: style file, colour
 * scheme, pack, unpack, pack and go. The steps share the document, so a later step works on what
 * the earlier ones left in it. The first failure ends the run with false and names the action and
 * path; what was done before it is not undone.
 */
#include "DocumentOptions.h"

#include "document/QXDocument.h"
#include "importexport/QXPackAndGoConverter.h"
#include "utilities/QuennixErrors.h"

#include <cstdio>
#include <filesystem>

namespace {

// Fills both out strings and returns false, so a caller can report and leave in one statement; the
// error itself comes from the call that failed.
bool fail(std::string& action, std::string& failedPath, const char* what, const std::string& path) {
    action = what;
    failedPath = path;
    return false;
}

// Compares whole path components, as text: /a/b/c.png against /a/b gives c.png and is inside,
// /a/x.png gives ../x.png and is not. The relative path is empty when none can be formed, as
// between an absolute and a relative path, and that counts as outside. Symbolic links are for the
// caller to resolve first.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// Without a person to ask, a missing linked file or folder is named and left out.
class CommandLineProgress : public QXPackAndGoConverter::Progress {
public:
    QXAdditionalFoldersCopier::Answer folderNotFound(const std::string& path) override {
        std::fprintf(stderr, "plexmora: note: folder '%s' not found; packed without it\n", path.c_str());
        return QXAdditionalFoldersCopier::Answer::Continue;
    }
    QXAdditionalFoldersCopier::Answer fileNotFound(const std::string& path, bool) override {
        std::fprintf(stderr, "plexmora: note: file '%s' not found; packed without it\n", path.c_str());
        return QXAdditionalFoldersCopier::Answer::Continue;
    }
};

} // namespace

bool runDocumentOptions(const std::shared_ptr<QXDocumentNode>& node, const std::string& documentPath,
                        const DocumentOptions& options, std::string& action, std::string& failedPath,
                        platform::Error* error) {
    auto document = QXDocument::withDocumentNode(node);
    // The user's last style stays what it was: a command run is no choice made in the application.
    if (!options.styleFile.empty() && !document->applyDocumentStyleFileOnce(options.styleFile, error))
        return fail(action, failedPath, "apply", options.styleFile);
    if (!options.colorScheme.empty() && !document->applyColorStyleAtPath(options.colorScheme, {}, error))
        return fail(action, failedPath, "apply", options.colorScheme);
    if (!options.packPath.empty()) {
        // Only files the document keeps beside itself are taken in: a received map cannot pull in others.
        auto folder = std::filesystem::absolute(documentPath == "-" ? "." : documentPath).parent_path();
        std::vector<std::string> chosen;
        for (auto& file : document->linkedFiles()) {
            // Resolving symbolic links on both sides judges a link by its target, and the weak
            // form also takes paths that do not exist.
            if (isInside(std::filesystem::weakly_canonical(file), std::filesystem::weakly_canonical(folder)))
                chosen.push_back(file);
            else
                std::fprintf(stderr, "plexmora: note: '%s' lies outside the document's folder and stays a link\n",
                             file.c_str());
        }
        if (!document->packDocument(chosen, options.packPath, error))
            return fail(action, failedPath, "pack into", options.packPath);
    }
    if (!options.unpackFolder.empty()) {
        // Only the last folder level is made. A failure is passed over here because the unpacking
        // below decides the outcome.
        std::error_code ignored;
        std::filesystem::create_directory(options.unpackFolder, ignored);
        if (!document->unpackResourcesToFolder(options.unpackFolder, error))
            return fail(action, failedPath, "unpack into", options.unpackFolder);
    }
    if (!options.packAndGoPath.empty()) {
        CommandLineProgress progress;
        // The converter reports failure by throwing, which is turned into the false and error of
        // the other steps.
        try {
            QXPackAndGoConverter(*node, &progress).savePackAndGoFile(options.packAndGoPath);
        } catch (const QXPackAndGoExportException& exception) {
            platform::setError(error, errorWithFailureReason(exception.reason()));
            return fail(action, failedPath, "pack and go into", options.packAndGoPath);
        }
    }
    return true;
}
