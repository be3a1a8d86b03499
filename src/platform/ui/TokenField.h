#pragma once

#include "platform/ui/TextField.h"

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TokenField;

class TokenFieldDelegate {
public:
    virtual ~TokenFieldDelegate() = default;
    // Completions of the token being typed (`substring`), the `tokenIndex`th token; the first is taken.
    virtual std::vector<std::string> completionsForSubstring(TokenField&, const std::string&, size_t) { return {}; }
    // The object a typed token stands for; an empty answer drops the token. By default the text itself.
    virtual std::any representedObjectForEditingString(TokenField&, const std::string& text) { return text; }
    // The text a token shows; none shows a string object as itself and anything else as nothing.
    virtual std::optional<std::string> displayStringForRepresentedObject(TokenField&, const std::any&) {
        return std::nullopt;
    }
};

// A text field whose value is a list of tokens, each an object of the delegate's (a string by default)
// shown as a rounded label. While editing, the tokens are their display strings separated by the
// tokenizing character; typing that character, or ending the edit, turns the text back into tokens, each
// piece that still reads as the token at its place keeping that token's object.
class TokenField : public TextField {
public:
    explicit TokenField(Rect frame = {});

    const std::vector<std::any>& objectValues() const { return m_tokens; }
    void setObjectValues(std::vector<std::any> tokens);
    char tokenizingCharacter() const { return m_tokenizing; }
    void setTokenizingCharacter(char character) { m_tokenizing = character; }
    TokenFieldDelegate* tokenDelegate() const { return m_tokenDelegate; }
    // Not owned.
    void setTokenDelegate(TokenFieldDelegate* delegate) { m_tokenDelegate = delegate; }

    std::string displayString(const std::any& token);
    // Replaces the token being typed with the delegate's first completion; false when there is none.
    bool complete();

    bool endEditing() override;
    void keyDown(const Event& event) override;
    void drawRect(const Rect& dirtyRect) override;

private:
    std::string joinedTokens();
    void tokenize();

    std::vector<std::any> m_tokens;
    char m_tokenizing = ',';
    TokenFieldDelegate* m_tokenDelegate = nullptr;
};

} // namespace platform
