#pragma once

// A window controller of a document that stores what it shows (its interface state, pictures of the map and
// pending edits) into the document before each save.
class QXDocumentSaveParticipant {
public:
    virtual ~QXDocumentSaveParticipant() = default;
    // `implicitlyCancellableAutosave`: an autosave that may be dropped; only pending edits are stored then.
    virtual void documentWillSave(bool implicitlyCancellableAutosave) = 0;
};
