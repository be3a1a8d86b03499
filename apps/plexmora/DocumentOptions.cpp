#include "DocumentOptions.h"

#include "document/QXDocument.h"

#include <cstdio>
#include <filesystem>

namespace {

bool fail(std::string& action, std::string& failedPath, const char* what, const std::string& path) {
    action = what;
    failedPath = path;
    return false;
}

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

bool runDocumentOptions(const std::shared_ptr<QXDocumentNode>& node, const std::string& documentPath,
                        const DocumentOptions& options, std::string& action, std::string& failedPath,
                        platform::Error* error) {
    auto document = QXDocument::withDocumentNode(node);
    if (!options.styleFile.empty() && !document->applyDocumentStyleAtPath(options.styleFile, error))
        return fail(action, failedPath, "apply", options.styleFile);
    if (!options.colorScheme.empty() && !document->applyColorStyleAtPath(options.colorScheme, {}, error))
        return fail(action, failedPath, "apply", options.colorScheme);
    if (!options.packPath.empty()) {
        // Only files the document keeps beside itself are taken in: a received map cannot pull in others.
        auto folder = std::filesystem::absolute(documentPath == "-" ? "." : documentPath).parent_path();
        std::vector<std::string> chosen;
        for (auto& file : document->linkedFiles()) {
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
        std::error_code ignored;
        std::filesystem::create_directory(options.unpackFolder, ignored);
        if (!document->unpackResourcesToFolder(options.unpackFolder, error))
            return fail(action, failedPath, "unpack into", options.unpackFolder);
    }
    return true;
}
