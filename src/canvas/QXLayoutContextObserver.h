#pragma once

class QXLayoutContext;
class QXSelection;
class QXFilterNode;

// Messages of a layout context to its observers; each has an empty default body.
class QXLayoutContextObserver {
public:
    virtual ~QXLayoutContextObserver() = default;
    virtual void notifiedOfLayoutContextDidInit(QXLayoutContext* /*context*/) {}
    virtual void notifiedOfLayoutContextWillInvalidate(QXLayoutContext* /*context*/) {}
    virtual void notifiedOfLayoutContextWillChangeSelection(QXLayoutContext* /*context*/, const QXSelection& /*old*/) {}
    virtual void notifiedOfLayoutContextDidChangeSelection(QXLayoutContext* /*context*/, const QXSelection& /*s*/) {}
    virtual void notifiedOfLayoutContextWillChangeHighlights(QXLayoutContext* /*context*/, const QXSelection* /*o*/) {}
    virtual void notifiedOfLayoutContextDidChangeHighlights(QXLayoutContext* /*context*/, const QXSelection* /*h*/) {}
    virtual void notifiedOfLayoutContextWillChangeFilter(QXLayoutContext* /*context*/, QXFilterNode* /*old*/) {}
    virtual void notifiedOfLayoutContextDidChangeFilter(QXLayoutContext* /*context*/, QXFilterNode* /*filter*/) {}
    virtual void notifiedOfLayoutContextDidLayout(QXLayoutContext* /*context*/) {}
};
