#pragma once

// The main screen's backing scale factor; 1 when it cannot tell.
double mainScreenScale();
