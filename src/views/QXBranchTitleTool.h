#pragma once

#include "canvas/QXTool.h"
#include "platform/ui/TextView.h"
#include "utilities/HSObserver.h"

#include <cstdint>
#include <memory>

class QXBranchTitleView;
class QXNode;

// Edits a branch's title in place: an editor laid over the title cell, started by a typing key on a selected
// branch (the key replaces the selected title), a click on the title of a selected branch, or the window's
// edit command. Return (or the end of editing) writes the text as one undo step, and only when it changed;
// Escape, a click outside the map view, or a change of the title made elsewhere throws the edit away.
class QXBranchTitleTool : public QXTool, public platform::TextViewDelegate, public HSObserver {
public:
    explicit QXBranchTitleTool(std::string name = "QXBranchTitleTool");
    ~QXBranchTitleTool() override;

    std::shared_ptr<void> editedObject() const override { return m_node; }
    void setEditedObject(std::shared_ptr<void> object) override;
    QXNode* node() const { return m_node.get(); }
    platform::TextView* textView() const override;
    QXBranchTitleView* frameView() const { return m_frameView.get(); }
    // The key that ended editing: 36 Return, 53 Escape or a click outside; 0 while editing.
    int32_t keyCode() const { return m_keyCode; }

    bool activateTool() override;
    bool commitTool() override;
    void discardTool() override;
    void startWithEvent(const platform::Event& event) override;
    bool onSendEvent(const platform::Event& event) override;
    void reloadText();
    // The editing ended (Return, or the editor lost the keyboard): commits when the text changed, then ends.
    void textDidEndEditing();

    // The model and the context.
    void notifiedOfNodeDetach(QXNode* node) override;
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& property) override;
    void notifiedOfLayoutContextDidLayout(QXLayoutContext* context) override;

    // The text view's delegate.
    bool shouldChangeTextInRange(platform::TextView& view, platform::Range range,
                                 const std::string& replacement) override;
    void textDidChange(platform::TextView& view) override;

protected:
    virtual std::shared_ptr<QXBranchTitleView> makeTitleView();
    virtual bool acceptsNode(const QXNode& node) const;
    virtual void writeText();
    bool isCommentTool() const;

private:
    QXBranchTitleView& titleView();
    void stopObservingNode();

    std::shared_ptr<QXBranchTitleView> m_frameView;
    std::shared_ptr<QXNode> m_node;
    int32_t m_keyCode = 0;
    bool m_observingNode = false;
};

// Edits a floating comment's text in place, written through the comment's setText.
class QXCommentTitleTool : public QXBranchTitleTool {
public:
    QXCommentTitleTool() : QXBranchTitleTool("QXCommentTitleTool") {}

protected:
    std::shared_ptr<QXBranchTitleView> makeTitleView() override;
    bool acceptsNode(const QXNode& node) const override;
    void writeText() override;
};
