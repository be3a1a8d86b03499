#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/Responder.h"
#include "platform/ui/WindowController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class PrintOperation;
class SavePanel;

// Kinds of change that updateChangeCount counts.
enum class DocumentChangeType : int { Done = 0, Undone = 1, Cleared = 2, Redone = 5, Discardable = 256 };

enum class SaveOperationType { Save, SaveAs, SaveTo, Autosave };

// One open document: its file and type, its edited state, undo, print settings and window controllers.
// Subclasses read and write their contents through readFromData and dataOfType, and make their windows
// in makeWindowControllers. It takes part in action routing after its windows' controllers
// ("saveDocument:", "saveDocumentAs:", "revertDocumentToSaved:", "printDocument:").
class Document : public Responder, public std::enable_shared_from_this<Document> {
public:
    Document();
    ~Document() override;

    const std::string& fileURL() const { return m_fileURL; }
    void setFileURL(std::string path);
    const std::string& fileType() const { return m_fileType; }
    void setFileType(std::string type) { m_fileType = std::move(type); }
    // The file's name; for a document never saved the name it was given (an imported file's), else "Untitled",
    // numbered after the first.
    std::string displayName() const;
    void setDisplayName(std::string name);
    bool hasDisplayName() const { return !m_displayName.empty(); }
    int untitledNumber() const { return m_untitledNumber; }
    void setUntitledNumber(int number) { m_untitledNumber = number; }

    bool isDocumentEdited() const { return m_changeCount != 0; }
    // Records every edit in progress in the document's windows, so that whatever asks the document next (closing,
    // quitting, saving, reverting, exporting) sees everything typed as an edit; End also ends the edits.
    virtual void commitEditing(EditingCommit commit);
    void updateChangeCount(DocumentChangeType change);
    UndoManager& undoManager() { return m_undoManager; }

    // Reading and writing; the defaults fail with an error.
    virtual bool readFromData(const Data& data, const std::string& type, Error* error = nullptr);
    virtual Data dataOfType(const std::string& type, Error* error = nullptr);
    virtual bool readFromURL(const std::string& path, const std::string& type, Error* error = nullptr);
    virtual bool writeToURL(const std::string& path, const std::string& type, Error* error = nullptr);
    // Writes (atomically, so a failed save leaves the old file whole) and, except for SaveTo, adopts the
    // path and type and clears the edited state.
    bool saveToURL(const std::string& path, const std::string& type, SaveOperationType operation,
                   Error* error = nullptr);
    bool revertToContentsOfURL(const std::string& path, const std::string& type, Error* error = nullptr);
    // Called by saveDocumentAs with the panel set up; false refuses the panel (nothing is saved).
    virtual bool prepareSavePanel(SavePanel& /*panel*/) { return true; }
    // The types the document saves as (the save panel offers their extensions); its own type by default.
    virtual std::vector<std::string> writableTypes() const { return {m_fileType}; }

    // Windows.
    virtual void makeWindowControllers() {}
    const std::vector<std::shared_ptr<WindowController>>& windowControllers() const { return m_windowControllers; }
    void addWindowController(const std::shared_ptr<WindowController>& controller);
    void removeWindowController(const WindowController* controller);
    void showWindows();
    // Closes the windows and leaves the document controller.
    virtual void close();

    PrintInfo& printInfo() { return m_printInfo; }
    void setPrintInfo(PrintInfo info) { m_printInfo = std::move(info); }
    // The operation that prints the document; none by default.
    virtual std::shared_ptr<PrintOperation> printOperation(Error* error = nullptr);

    // The actions, run headless or through the backend's panels.
    void saveDocument();
    void saveDocumentAs();
    void revertDocumentToSaved();
    void printDocument();

protected:
    // Called after a save that adopted the file (Save, Save As): the file at the path now holds the document.
    virtual void documentDidSave(const std::string& /*path*/) {}

private:
    std::string m_fileURL;
    std::string m_fileType;
    std::string m_displayName;
    int m_untitledNumber = 0;
    int64_t m_changeCount = 0;
    UndoManager m_undoManager;
    PrintInfo m_printInfo;
    std::vector<std::shared_ptr<WindowController>> m_windowControllers;
};

} // namespace platform
