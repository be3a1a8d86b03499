#pragma once

#include "gantt/QXTierLabel.h"

#include <memory>

// One step of the zoom or fit list: a top tier label and a bottom tier label, compared by identity.
class QXLabelPair {
public:
    QXLabelPair(std::shared_ptr<QXTierLabel> top, std::shared_ptr<QXTierLabel> bottom)
        : m_top(std::move(top)), m_bottom(std::move(bottom)) {}
    static std::shared_ptr<QXLabelPair> labelPairWithTop(std::shared_ptr<QXTierLabel> top,
                                                         std::shared_ptr<QXTierLabel> bottom) {
        return std::make_shared<QXLabelPair>(std::move(top), std::move(bottom));
    }
    // A pair holding copies of the other pair's two labels.
    static std::shared_ptr<QXLabelPair> labelPairWithPair(const QXLabelPair& pair) {
        return labelPairWithTop(pair.m_top ? std::make_shared<QXTierLabel>(*pair.m_top) : nullptr,
                                pair.m_bottom ? std::make_shared<QXTierLabel>(*pair.m_bottom) : nullptr);
    }

    const std::shared_ptr<QXTierLabel>& top() const { return m_top; }
    const std::shared_ptr<QXTierLabel>& bottom() const { return m_bottom; }
    std::string description() const {
        return (m_top ? m_top->description() : "-") + " " + (m_bottom ? m_bottom->description() : "-");
    }

private:
    std::shared_ptr<QXTierLabel> m_top;
    std::shared_ptr<QXTierLabel> m_bottom;
};
