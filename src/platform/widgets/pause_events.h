#pragma once
// Lets pending window events run: one pass per started ten of the count;
// none for 0 or less.
void pauseEvents(long long count);

// The number of passes pauseEvents makes for a count.
long long pauseEventPasses(long long count);
// Passes made by pauseEvents since the program started (tests).
long long pauseEventsPassesRun();
