/*
 * Keeps the slot array in bounds: both methods test the index before touching it.
 */
#include "loader/LoaderSlots.h"

namespace marlox {

void LoaderSlots::Record(int slot, int accountId, bool isAuto) {
    if (slot < 0 || slot >= kSlotCount) return;
    entries_[static_cast<std::size_t>(slot)] = LoaderSlot{true, accountId, isAuto};
}

const LoaderSlot& LoaderSlots::At(int slot) const {
    // Static, so the reference returned outlives the call.
    static const LoaderSlot kUnused{};
    if (slot < 0 || slot >= kSlotCount) return kUnused;
    return entries_[static_cast<std::size_t>(slot)];
}

}  // namespace marlox
