// The mouse cursor as a shown-or-hidden setting. The system keeps a display
// counter, which states that show or hide the cursor every frame would run
// up without end; this drives the counter to exactly shown (0) or hidden (-1).
#pragma once

void SetCursorShown(bool shown);
