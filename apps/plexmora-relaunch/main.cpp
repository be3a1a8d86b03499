// plexmora-relaunch PROGRAM PID: waits for the process PID to end, then starts PROGRAM again.
#include "relaunch/TerminationListener.h"

int main(int argc, char* argv[]) {
    if (argc != 3)
        return 1;
    TerminationListener listener(argv[1], TerminationListener::processIdFromText(argv[2]));
    return listener.run();
}
