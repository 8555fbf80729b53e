#pragma once
// The loader slot table: slot 0 holds the interactive load started last, slot
// k the auto load of the k-th favourite at the latest tick. Slots are written
// on the UI thread when a load starts and are never cleared; a running load
// never reads its parameters back through its slot.

#include <array>

#include "accounts/AccountTable.h"

namespace marlox {

struct LoaderSlot {
    bool used = false;
    int accountId = 0;
    bool isAuto = false;

    bool operator==(const LoaderSlot&) const = default;
};

class LoaderSlots {
public:
    static constexpr int kSlotCount = kMaxAccounts + 1;

    // Ignored outside 0..kSlotCount-1.
    void Record(int slot, int accountId, bool isAuto);
    // An unused slot for an index outside the table.
    const LoaderSlot& At(int slot) const;

private:
    std::array<LoaderSlot, kSlotCount> entries_{};
};

}  // namespace marlox
