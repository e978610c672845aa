#pragma once
// The mouse pointer of the start-up and the long operations: the hourglass
// or the default pointer.
namespace arq {
void setHourglass();
void setDefaultPointer();
} // namespace arq
