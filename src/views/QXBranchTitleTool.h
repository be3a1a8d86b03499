#pragma once

#include "canvas/QXTool.h"
#include "platform/ui/TextView.h"
#include "utilities/HSObserver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXBranchTitleView;
class QXNode;

// Edits a branch's title in place: an editor laid over the title cell, started by a typing key on a selected
// branch (the key replaces the selected title), a click on the title of a selected branch, or the window's
// edit command. Return (or the end of editing) writes the text as one undo step, and only when it changed;
// Escape or a change of the title made elsewhere throws the edit away; a click outside the map view keeps it.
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
    std::vector<std::string> completions(platform::TextView& view, const std::vector<std::string>& words,
                                         platform::Range range) override;

    // Word suggestions: the source of completions (phrase: the whole text is the base), installed by the
    // window layer. With suggestions on, the editor starts in phrase mode: half a second after typing, the
    // first phrase that continues the text is shown with its added part selected (Return takes it, typing
    // replaces it, Escape brings back what was typed and leaves phrase mode for the rest of the edit).
    using CompletionSource =
        std::function<std::vector<std::string>(const std::string& text, platform::Range range, bool phrase)>;
    static void setCompletionSource(CompletionSource source);
    bool phraseAutocomplete() const { return m_phraseAutocomplete; }
    void setPhraseAutocomplete(bool phrase) { m_phraseAutocomplete = phrase; }
    // Shows the phrase completion of the text now; true when one is shown.
    bool completePhrase();
    // Replaces a text view's text, when its insertion point is at the end, with the first phrase of the source
    // that continues it, and selects the added part; that part, or none.
    static std::optional<platform::Range> completePhraseInTextView(platform::TextView& view);

protected:
    virtual std::shared_ptr<QXBranchTitleView> makeTitleView();
    virtual bool acceptsNode(const QXNode& node) const;
    virtual void writeText();
    bool isCommentTool() const;

private:
    static CompletionSource& completionSource();
    QXBranchTitleView& titleView();
    void stopObservingNode();

    std::shared_ptr<QXBranchTitleView> m_frameView;
    std::shared_ptr<QXNode> m_node;
    int32_t m_keyCode = 0;
    bool m_observingNode = false;
    bool m_phraseAutocomplete = false;
    bool m_completing = false;
    // The selected added part of a shown phrase completion.
    std::optional<platform::Range> m_completionTail;
    std::string m_completionTyped;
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
