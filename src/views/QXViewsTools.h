#pragma once

// Registers the interaction tools of the views with the tool manager (once) and makes the application offer
// events and actions to the current tool first.
void QXRegisterViewTools();
