#pragma once
// One requested load of an account, as the window asked for it.

namespace marlox {

// The slot of a load that takes none (see LoaderSlots).
inline constexpr int kNoSlot = -1;

struct LoadRequest {
    int accountId = 0;
    bool isAuto = false;  // a tick's load: the limit check follows it
    int slot = 0;         // 0 interactive, k for the k-th favourite of a tick
    // Asked for by no control of the main window (the overview fills its
    // rows): read after every other load, ended by a signal of its own.
    bool isBackground = false;

    bool operator==(const LoadRequest&) const = default;
};

}  // namespace marlox
