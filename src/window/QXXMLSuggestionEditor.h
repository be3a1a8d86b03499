#pragma once

#include "window/QXSuggestionEditor.h"

// The editor of an XML source: the file (typed, or chosen among the native documents) and the XPath
// expression.
class QXXMLSuggestionEditor : public QXSuggestionEditor {
public:
    void updateUI() override;
    // Asks for the file, starting in the folder of the current one.
    void choose();
    platform::TextField* filepathField() const { return m_filepath.get(); }
    platform::TextField* xpathField() const { return m_xpath.get(); }

protected:
    double addFields(platform::View& content, double top) override;

private:
    std::shared_ptr<platform::TextField> m_filepath, m_xpath;
};
