#pragma once
// A store of values the owner typed is under way: a field's own store, or
// the main window's store of every open window's values. While it runs its
// wait for another program lets the program's events run, and its refusal
// may wait for the owner in a message; a request that comes meanwhile (a
// move, the end) never starts a store inside it: it waits for the store to
// return, and no window stores values of its own (on its deactivation, say)
// within it, so that each value is stored and told once.

namespace arq {

class StoreUnderWay {
public:
    StoreUnderWay() { ++count(); }
    ~StoreUnderWay() { --count(); }
    StoreUnderWay(const StoreUnderWay&) = delete;
    StoreUnderWay& operator=(const StoreUnderWay&) = delete;

    // Whether a store is running up the stack.
    static bool running() { return count() > 0; }

private:
    static int& count()
    {
        static int stores = 0;
        return stores;
    }
};

} // namespace arq
