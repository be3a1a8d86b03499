#pragma once
// The fixture of the inspector tests in a real document window on a virtual X display under a window manager (run by
// run-under-xvfb.sh with PLEXMORA_WM=openbox).
#include "window/WindowTestSupport.h"

#ifdef PLEXMORA_HAS_GTK

#include "support/TestSupport.h"

class InspectorGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    // Opens a copy of the welcome map in the folder as the application does, with its menu bar, toolbar and sidebar;
    // its window controller once the window is key and placed, none when it did not open.
    QXWindowController* openWelcomeCopy(const testsupport::TemporaryFolder& folder) {
        return open(folder.path().string(), "examples/welcome.zvd");
    }
};

#endif
