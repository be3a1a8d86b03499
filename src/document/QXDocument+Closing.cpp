#include "document/QXDocument.h"
#include "document/QXPrintingViewOwner.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/UserDirectories.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowDelegate.h"
#include "utilities/QuennixErrors.h"

#include <filesystem>
#include <vector>

bool QXDocument::canCloseDocument() {
    m_reviewingClose = true;
    for (auto& controller : std::vector(windowControllers())) {
        auto* delegate = dynamic_cast<platform::WindowDelegate*>(controller.get());
        if (delegate && controller->isWindowLoaded() && !delegate->windowShouldClose(*controller->window())) {
            m_reviewingClose = false;
            return false;
        }
    }
    m_reviewingClose = false;
    // Whatever is still being typed (a title, a note, a field) counts as a change before the question.
    commitEditing(platform::EditingCommit::End);
    if (!isDocumentEdited())
        return true;
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText("Do you want to save the changes made to the document \u201c" + displayName() + "\u201d?");
    alert->setInformativeText("Your changes will be lost if you don't save them.");
    alert->addButtonWithTitle("Save");
    alert->addButtonWithTitle("Cancel");
    alert->addButtonWithTitle("Don't Save");
    switch (alert->runModal()) {
    case platform::AlertFirstButtonReturn:
        saveDocument();
        return !isDocumentEdited();
    case platform::AlertThirdButtonReturn:
        return true;
    default:
        return false;
    }
}

bool QXDocument::closeDocumentAfterAsking() {
    if (!canCloseDocument())
        return false;
    close();
    return true;
}

std::string QXDocument::userStylesFolder() {
    return (std::filesystem::path(platform::FileManager::applicationSupportDirectory()) / "Styles").string();
}

bool QXDocument::prepareSavePanel(platform::SavePanel& panel) {
    panel.setCanCreateDirectories(true);
    panel.setAllowedFileTypes({"zvd"});
    std::string folder;
    if (m_template) {
        folder = userTemplatesFolder();
        panel.setCanCreateDirectories(false);
    } else if (m_documentNode && m_documentNode->isStyleTemplate()) {
        folder = userStylesFolder();
        panel.setAllowedFileTypes({"qxstyle"});
    } else {
        folder = platform::UserDefaults::standardUserDefaults().stringForKey("QXLastDocumentFolder");
        if (folder.empty())
            folder = platform::chooserStartDirectory();
    }
    if (!folder.empty())
        panel.setDirectoryURL(folder);
    return true;
}

std::shared_ptr<platform::PrintOperation> QXDocument::printOperation(platform::Error* error) {
    return printOperationWithSettings(printInfo(), error);
}

std::shared_ptr<platform::PrintOperation> QXDocument::printOperationWithSettings(const platform::PrintInfo& info,
                                                                                 platform::Error* error) {
    for (auto& controller : windowControllers()) {
        auto* owner = dynamic_cast<QXPrintingViewOwner*>(controller.get());
        auto view = owner ? owner->printingView() : nullptr;
        if (!view)
            continue;
        platform::PrintInfo settings = info;
        owner->preparePrintInfo(settings);
        // Printing to a file proposes the document's folder and name.
        if (settings.savePath().empty() && !fileURL().empty())
            settings.setSavePath(std::filesystem::path(fileURL()).replace_extension(".pdf").string());
        auto operation = platform::PrintOperation::printOperationWithView(view, settings);
        operation->setShowsPrintPanel(true);
        operation->setShowsProgressPanel(true);
        operation->setJobTitle(displayName());
        return operation;
    }
    platform::setError(error, errorWithFailureReason("The document has no view to print."));
    return nullptr;
}

void QXDocument::printDocumentWithSettings(const platform::PrintInfo& info, bool showPrintPanel,
                                           const DidPrint& didPrint) {
    platform::Error error;
    auto operation = printOperationWithSettings(info, &error);
    bool printed = false;
    if (operation) {
        operation->setShowsPrintPanel(showPrintPanel);
        printed = operation->runOperation(&error);
    }
    if (didPrint)
        didPrint(printed, error);
}
