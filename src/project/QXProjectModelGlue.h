#pragma once

#include "model/QXProjectGlue.h"

// The project model's answers to branches and the document node: task nodes, the project node, project
// lookups. install() puts it in place and fills the document's project reader and writer; every program and
// test that opens project documents calls it once at start-up.
class QXProjectModelGlue : public QXProjectGlue {
public:
    static void install();

    bool handlesTasks() const override { return true; }
    std::shared_ptr<QXNode> readTask(QXBranchNode* branch, const platform::XMLElement& element,
                                     platform::Error* error) override;
    std::shared_ptr<QXNode> makeTask(QXBranchNode& branch) override;

    std::optional<HSDateTime> taskBeginDate(const QXNode& task) const override;
    std::optional<HSDateTime> taskEndDate(const QXNode& task) const override;
    void setTaskBeginDate(QXNode& task, const std::optional<HSDateTime>& date) override;
    void setTaskEndDate(QXNode& task, const std::optional<HSDateTime>& date) override;
    int32_t taskResolution(const QXNode& task, int which) const override;
    void setTaskResolution(QXNode& task, int which, int32_t resolution) override;
    double taskDuration(const QXNode& task) const override;
    void setTaskDuration(QXNode& task, double seconds) override;
    int32_t taskDurationFormat(const QXNode& task) const override;
    void setTaskDurationFormat(QXNode& task, int32_t format) override;

    std::shared_ptr<QXProjectNode> makeProject(QXDocumentNode& document) override;
    QXNode* projectAsNode(const std::shared_ptr<QXProjectNode>& project) const override;
    QXNode* taskResourceAsNode(const std::shared_ptr<QXTaskResourceNode>& resource) const override;
    void detachTaskResources(QXDocumentNode& document) override;
    void evaluateCalendars(QXDocumentNode& document) override;
    void analizeAndFix(QXDocumentNode& document) override;
    std::shared_ptr<QXPMEngine> makeEngine(QXDocumentNode& document) override;
    void updateTaskDependencies(QXDocumentNode& document) override;
    std::shared_ptr<QXNode> projectNodeForTarget(QXDocumentNode& document, int32_t location,
                                                 const std::string& identifier) const override;
    std::vector<std::shared_ptr<QXNode>> taskRelations(const QXNode& task) const override;
};
