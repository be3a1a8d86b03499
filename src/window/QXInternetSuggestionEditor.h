#pragma once

#include "platform/text/MutableAttributedString.h"
#include "window/QXSuggestionEditor.h"

namespace platform {
class TextView;
}

// The editor of a web source: the URL template and the two expressions, with the last test answer shown with
// the captures of the first expression in one colour ("QXSuggestionRegEx1Color") and those of the second,
// inside them, in another ("QXSuggestionRegEx2Color").
class QXInternetSuggestionEditor : public QXSuggestionEditor {
public:
    void updateUI() override;
    void testAction() override;
    // Colours the source's last answer by its capture ranges.
    void processResponse();
    const platform::MutableAttributedString& responseString() const { return m_responseString; }
    platform::TextField* urlField() const { return m_url.get(); }
    platform::TextField* regexField() const { return m_regex1.get(); }
    platform::TextField* subRegexField() const { return m_regex2.get(); }

protected:
    double addFields(platform::View& content, double top) override;

private:
    std::shared_ptr<platform::TextField> m_url, m_regex1, m_regex2;
    std::shared_ptr<platform::TextView> m_text;
    platform::MutableAttributedString m_responseString;
};
