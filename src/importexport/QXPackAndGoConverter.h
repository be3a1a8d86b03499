#pragma once

#include "importexport/QXAdditionalFoldersCopier.h"
#include "importexport/QXProgressSession.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Exception.h"

#include <cstdint>
#include <optional>
#include <string>

class QXDocumentNode;
struct QXCvtContext;

// Raised by the packaging with the reason the caller shows.
class QXPackAndGoExportException : public platform::Exception {
public:
    explicit QXPackAndGoExportException(std::string reason)
        : platform::Exception("QXPackAndGoExportException", std::move(reason)) {}
};

// Carries a map to another computer: one zip holding the native document, its cross-platform copy (".zvdx",
// made by the conversion engine) and, for pack and go, copies of the folders and files the map refers to.
// Each packaging works in a fresh private folder of the temporary folder that is removed at the end, and the
// zip is written atomically, so a failed or cancelled packaging leaves no zip and the old one whole.
class QXPackAndGoConverter {
public:
    // What the packaging shows while it works (the progress panel); the defaults show nothing and never stop.
    class Progress : public QXAdditionalFoldersCopier::Delegate {
    public:
        virtual void setLabel(const std::string& /*label*/) {}
        // Runs the panel's session once; false stops the packaging.
        virtual bool checkpoint() { return true; }
        bool willCopy(const std::string& path) override;
    };

    // The progress panel for a person: image "i_packngo", the step labels, and a cancel button that stops the
    // packaging at the next check.
    class PanelProgress : public Progress {
    public:
        PanelProgress() : m_session("Pack and Go", "i_packngo", "", true) {}
        void setLabel(const std::string& label) override { m_session.setLabel(label); }
        bool checkpoint() override { return m_session.checkpoint(); }
        bool isCancelled() const override { return m_session.isCancelled(); }
        QXProgressSession& session() { return m_session; }

    private:
        mutable QXProgressSession m_session;
    };

    explicit QXPackAndGoConverter(QXDocumentNode& node, Progress* progress = nullptr);

    // Pack and go to the destination zip; raises QXPackAndGoExportException with the reason on failure.
    void savePackAndGoFile(const std::string& destination);
    // The two documents only. False at once when the destination's extension is not "zip" (any case), and
    // false when the zip cannot be written; raises QXPackAndGoExportException for the other failures.
    bool saveWindowsPackageToFile(const std::string& destination);
    // The native document with its linked resources packed inside.
    bool exportToZVD(const std::string& path);
    // The cross-platform document, through a temporary native file (removed afterwards).
    bool exportToZVDX(const std::string& path);
    // The conversion job from a native file to a cross-platform document; true exactly on success.
    bool exportZVDToZVDX(const std::string& nativePath, const std::string& destination);
    // The host loop of the job: answers picture requests only and ends at any other code, which it returns.
    int64_t convert(QXCvtContext* context);

private:
    bool stepLabel(const char* label);
    bool prepareWorkFolder();
    void makeWorkFolder();
    std::string writeNative(const std::optional<platform::Data>& data, const std::string& name);
    bool writeCopy(const std::string& nativePath, const std::string& name);
    std::string copiedPath(const std::string& file, const platform::PropertyValue::Dictionary& folders) const;
    std::string linkedToCopies(const platform::Data& data, const platform::PropertyValue::Dictionary& folders,
                               const std::string& name);
    void removeWorkFolder();
    bool writeZip(const std::string& destination);
    void answerImage(QXCvtContext* context);
    std::string stopReason() const;

    QXDocumentNode& m_node;
    Progress m_silent;
    Progress& m_progress;
    std::string m_workFolder;
    std::string m_reason;
    std::string m_linkedPath;
};
