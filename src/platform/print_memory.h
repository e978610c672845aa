#pragma once
// Qt's PDF writer compresses each page through two buffers of 10 MiB that
// it takes from the allocator and gives back at every page. Left to its
// defaults the allocator hands that memory back to the system each time and
// faults it in again on the next page, which costs more than drawing the
// page. While a PrintMemory lives the allocator keeps freed memory for the
// next page; afterwards its thresholds are set to the allocator's default
// values (fixed from then on: setting them ends the allocator's own
// adjusting of them) and the memory kept is handed back.
namespace arq {

class PrintMemory {
public:
    PrintMemory();
    ~PrintMemory();
    PrintMemory(const PrintMemory&) = delete;
    PrintMemory& operator=(const PrintMemory&) = delete;
};

} // namespace arq
