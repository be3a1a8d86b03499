#pragma once

#include "window/QXXMLSuggestionEditor.h"

// The editor of a zipped-XML source: the package, the part inside it and the XPath expression.
class QXZipXMLSuggestionEditor : public QXXMLSuggestionEditor {
public:
    void updateUI() override;
    platform::TextField* partField() const { return m_part.get(); }

protected:
    double addFields(platform::View& content, double top) override;

private:
    std::shared_ptr<platform::TextField> m_part;
};
