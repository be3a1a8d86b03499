#pragma once

#include <memory>
#include <string>

class QXTierUnit;

// One way of labelling the cells of a time-scale unit: the label codes of the tier formatter with literal
// text, the width one cell needs with it (the file's number plus 6) and the name shown in the chooser.
class QXTierLabel {
public:
    QXTierLabel(std::string uid, std::string format, std::string label, double minWidth, QXTierUnit* owner)
        : m_uid(std::move(uid)), m_format(std::move(format)), m_label(std::move(label)), m_minWidth(minWidth),
          m_owner(owner) {}
    static std::shared_ptr<QXTierLabel> tierLabelWithUID(std::string uid, std::string format, std::string label,
                                                         double minWidth, QXTierUnit* owner) {
        return std::make_shared<QXTierLabel>(std::move(uid), std::move(format), std::move(label), minWidth, owner);
    }

    const std::string& uid() const { return m_uid; }
    const std::string& format() const { return m_format; }
    const std::string& label() const { return m_label; }
    double minWidth() const { return m_minWidth; }
    // The unit whose list holds the label (not owning).
    QXTierUnit* owner() const { return m_owner; }
    std::string description() const { return m_uid + " " + m_format + " " + m_label; }

private:
    std::string m_uid;
    std::string m_format;
    std::string m_label;
    double m_minWidth;
    QXTierUnit* m_owner;
};
