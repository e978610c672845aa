#pragma once
// Lets pending window events run: one pass per started ten of the count;
// none for 0 or less.
void pauseEvents(long long count);
