#pragma once

#include "platform/foundation/PropertyValue.h"

#include <string>

// Copies a document's additional folders (the "additional_folders" information: the ordered names under
// "//folders//", each with "selected", "path", "files" and "datas") into a work folder, one folder per name.
// Names and file names come from the document: a name that is absolute, empty or has an empty, "." or ".."
// component, and a file name that is not one plain component, is refused, so nothing lands outside the work
// folder. Symbolic links are copied as links and never followed.
class QXAdditionalFoldersCopier {
public:
    enum class Answer { Continue, SkipAll, Cancel };

    // What the copy shows and asks while it walks; the defaults ask with application-modal alerts.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // Before each selected folder and each file; false ends the walk without a reason.
        virtual bool willCopy(const std::string& /*path*/) { return true; }
        virtual bool isCancelled() const { return false; }
        // A selected folder whose path is missing: Continue or Cancel.
        virtual Answer folderNotFound(const std::string& path);
        // A missing file: Continue, SkipAll (only offered when `offerSkipAll`) or Cancel.
        virtual Answer fileNotFound(const std::string& path, bool offerSkipAll);
    };

    QXAdditionalFoldersCopier(std::string workFolder, Delegate& delegate, bool offerSkipAll)
        : m_workFolder(std::move(workFolder)), m_delegate(delegate), m_offerSkipAll(offerSkipAll) {}

    // Walks the folders in list order. The last recorded reason survives; empty when nothing failed.
    std::string copyFolders(const platform::PropertyValue::Dictionary& folders);

    // Whether a name from a document is a relative path of plain components.
    static bool isSafeRelativeName(const std::string& name);
    // A folder key is a safe relative name, or empty for the document's own folder (the work folder itself).
    static bool isSafeFolderKey(const std::string& key);

private:
    bool copySelectedFolder(const std::string& name, const platform::PropertyValue::Dictionary& info);
    void copyFiles(const std::string& name, const platform::PropertyValue::Dictionary& info);
    bool createFolder(const std::string& name);

    std::string m_workFolder;
    Delegate& m_delegate;
    bool m_offerSkipAll;
    bool m_skipAll = false;
    bool m_stopped = false;
    std::string m_reason;
};
