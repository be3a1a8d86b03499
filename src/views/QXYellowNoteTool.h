#pragma once

#include "canvas/QXTool.h"
#include "platform/ui/TextView.h"
#include "utilities/HSObserver.h"

#include <memory>

namespace platform {
class View;
} // namespace platform

class QXCommentNode;
class QXYellowNoteView;

// Edits a branch's comment as a sticky note floating over the document view. The note writes its text as the
// comment's title (one "Title" undo step; the keystrokes typed in it stay in the note's own undo history).
// Escape, a selection that leaves the branch, scrolling, the note leaving its window, a context change and
// another tool all store what was typed before the note closes; a note whose text is empty when it closes
// takes the comment off its branch, unless its text is still being typed.
class QXYellowNoteTool : public QXTool, public platform::TextViewDelegate, public HSObserver {
public:
    QXYellowNoteTool();
    ~QXYellowNoteTool() override;

    std::shared_ptr<void> editedObject() const override;
    void setEditedObject(std::shared_ptr<void> object) override;
    QXCommentNode* commentNode() const { return m_node.get(); }
    platform::TextView* textView() const override;
    QXYellowNoteView* frameView() const { return m_frameView.get(); }
    // The view the note floats over: the Gantt task table in the Gantt layout, an outline showing the
    // tool's context, else the context's view.
    platform::View* activeView() const;

    bool activateTool() override;
    bool commitTool() override;
    void discardTool() override;
    void startWithEvent(const platform::Event& event) override;
    bool onSendEvent(const platform::Event& event) override;
    void reloadText();
    // The header menu's "Delete": takes the comment off its branch, which closes the note.
    void removeComment();
    // The document view scrolled, or the note left its window: what was typed is kept, then the note closes.
    void documentViewWasScrolled();
    void commitAndDiscard();

    void notifiedOfNodeDetach(QXNode* node) override;
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfLayoutContextDidChangeSelection(QXLayoutContext* context, const QXSelection& selection) override;

    bool shouldChangeTextInRange(platform::TextView& view, platform::Range range,
                                 const std::string& replacement) override;
    void textDidChange(platform::TextView& view) override;

private:
    bool isAttached() const;
    bool hasUnsavedText() const;
    void stopObserving();

    std::shared_ptr<QXYellowNoteView> m_frameView;
    std::shared_ptr<QXCommentNode> m_node;
    platform::View* m_scrollObserved = nullptr;
    bool m_observing = false;
};
