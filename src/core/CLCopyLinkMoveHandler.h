#pragma once

class CLDictionary;
class CLFileManager;
class CLString;

// Callbacks for the file manager's copy, link, move and remove operations (none of which calls them yet).
class CLCopyLinkMoveHandler {
public:
    virtual ~CLCopyLinkMoveHandler() = default;
    virtual bool fileManagerShouldProceedAfterError(CLFileManager*, CLDictionary*) { return false; }
    virtual void fileManagerWillProcessPath(CLFileManager*, CLString*) {}
};
