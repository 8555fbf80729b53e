/*
 * Implements the log lock as a state machine for each entry, driven by Tick, TryNow, CancelPending
 * and ReleaseAll, each of which returns the events it caused. Serve dispatches on an entry's
 * state: Open asks the opener for a hold, Confirm polls a hold that is still starting, and
 * MarkHeld and MarkFailed set the resulting state and events. A failed open returns the entry to
 * Pending so that later ticks retry it, while openError keeps the failure from being told more
 * than once. The opener is only ever called through OpenContained, so a throwing opener fails one
 * entry and not the whole tick.
 */
#include "limits/BlockFileTable.h"

#include <chrono>
#include <exception>
#include <utility>

#include "accounts/DateText.h"
#include "limits/LogHold.h"

namespace marlox {

namespace {

BlockEvent EventOf(BlockEventKind kind, int index, const TBlockFiles& entry) {
    // Events start with no error and no hold end; OpenFailed and Held fill those in.
    return {kind, index, entry.FilePath, entry.accountId, {}, 0};
}

// A failed open of one entry must not end the tick for the entries after it,
// so whatever the opener throws becomes that entry's error.
std::unique_ptr<platform::LogHold> OpenContained(const LogHoldOpener& opener, const std::filesystem::path& path,
                                                 std::error_code& error) {
    error.clear();
    std::unique_ptr<platform::LogHold> hold;
    try {
        hold = opener(path, error);
    } catch (const std::system_error& e) {
        hold.reset();
        error = e.code();
    } catch (...) {
        hold.reset();
        error = std::make_error_code(std::errc::io_error);
    }
    // An opener that returns nothing without setting an error still gets one. This way MarkFailed
    // always records a nonzero openError, and the failure is told only once.
    if (!hold && !error) error = std::make_error_code(std::errc::io_error);
    return hold;
}

// The reasons a user can act on, in the program's language; anything else
// as the system tells it.
std::string LockFailureReason(const std::error_code& error) {
    // Both codes are tested because a platform may give them different values.
    if (error == std::errc::resource_unavailable_try_again || error == std::errc::operation_would_block)
        return "лог открыт на запись другой программой";
    if (error == std::errc::no_such_file_or_directory) return "лог не найден";
    if (error == std::errc::permission_denied) return "нет доступа к логу";
    if (error == WineHoldError::WindowsCliMissing) return "нет marlox-cli.exe для блокировки под Wine";
    if (error == WineHoldError::WineMissing) return "не установлен Wine";
    if (error == WineHoldError::NoAnswer) return "Wine не подтвердил блокировку";
    // Any other error is shown as the system's own text, with no mapping.
    return platform::ErrorText(error);
}

}  // namespace

std::string LockFailureNote(std::string_view nameUtf8, const std::error_code& error) {
    std::string note = "Не удаётся заблокировать лог аккаунта ";
    note += nameUtf8;
    note += ": ";
    note += LockFailureReason(error);
    return note;
}

std::string LockHeldNote(TDateTime holdEnd) {
    return "Задача остановлена: лог удерживается до " + FormatIsoTime(holdEnd);
}

LogHoldOpener LockTableOpener() {
    // A tick's delay before the open and one before the release, and then some.
    constexpr int kHoldMarginSeconds = 10;
    return [](const std::filesystem::path& path, std::error_code& error) {
        // The system-side hold asks for kBlockHoldSeconds plus the margin, 60 + 10 = 70 seconds,
        // so it outlasts the table's release at the first tick after 60 seconds.
        return StartLogHoldFor(path, kBlockHoldSeconds + kHoldMarginSeconds, error);
    };
}

TDateTime HoldEnd(TDateTime made) { return made + kBlockHoldSeconds / kSecondsPerDay; }

BlockFileTable::BlockFileTable(LogHoldOpener opener) : opener_(std::move(opener)) {}

int BlockFileTable::Add(const std::filesystem::path& path, TDateTime now, int accountId) {
    // At the cap no entry is made, and 0, which is never a valid index, is returned.
    if (BlockCount() >= kMaxBlockEntries) return 0;
    TBlockFiles entry;
    entry.time = now;
    entry.FilePath = path;
    entry.accountId = accountId;
    entries_.push_back(std::move(entry));
    // Indexes are 1-based, so the new entry's index equals the new size.
    return BlockCount();
}

std::vector<BlockEvent> BlockFileTable::CancelPending(TDateTime now) {
    std::vector<BlockEvent> events;
    for (int index = 1; index <= BlockCount(); ++index) {
        TBlockFiles& entry = entries_[static_cast<std::size_t>(index - 1)];
        // Held, Cancelled and Released entries are left as they are.
        if (entry.state != BlockState::Pending && entry.state != BlockState::Starting) continue;
        // Dropping the hold also ends an attempt that is still starting.
        entry.f.reset();
        entry.state = BlockState::Cancelled;
        entry.time = now - kBlockCancelSeconds / kSecondsPerDay;
        // FailureCleared is told only for entries whose failure had been told, so the window knows
        // to remove that note.
        if (entry.openError) {
            entry.openError.clear();
            events.push_back(EventOf(BlockEventKind::FailureCleared, index, entry));
        }
    }
    return events;
}

void BlockFileTable::ForgetAccounts(TDateTime now) {
    // What the cancel tells concerns the accounts that are gone.
    CancelPending(now);
    // Held entries keep their state but lose their account, so their later Released event carries
    // -1.
    for (TBlockFiles& entry : entries_) entry.accountId = -1;
}

std::vector<BlockEvent> BlockFileTable::TryNow(int index, TDateTime now) {
    std::vector<BlockEvent> events;
    if (index < 1 || index > BlockCount()) return events;
    // Only a pending entry is served; a starting entry is left for the ticks to ask.
    if (entries_[static_cast<std::size_t>(index - 1)].state == BlockState::Pending) Serve(index, now, events);
    return events;
}

std::vector<BlockEvent> BlockFileTable::Tick(TDateTime now) {
    std::vector<BlockEvent> events;
    // Entries made while the tick runs wait for the next one.
    const int count = BlockCount();
    for (int index = 1; index <= count; ++index) Serve(index, now, events);
    return events;
}

std::vector<BlockEvent> BlockFileTable::ReleaseAll(TDateTime now) {
    std::vector<BlockEvent> events = CancelPending(now);
    for (int index = 1; index <= BlockCount(); ++index) {
        TBlockFiles& entry = entries_[static_cast<std::size_t>(index - 1)];
        // A cancelled entry never held anything, so it moves to Released without an event.
        if (entry.state == BlockState::Cancelled) entry.state = BlockState::Released;
        if (entry.state != BlockState::Held) continue;
        entry.f.reset();
        entry.state = BlockState::Released;
        events.push_back(EventOf(BlockEventKind::Released, index, entry));
    }
    return events;
}

void BlockFileTable::Serve(int index, TDateTime now, std::vector<BlockEvent>& events) {
    TBlockFiles& entry = entries_[static_cast<std::size_t>(index - 1)];
    switch (entry.state) {
        case BlockState::Released:
            return;
        case BlockState::Pending:
            Open(index, now, events);
            return;
        case BlockState::Starting:
            Confirm(index, now, events);
            return;
        case BlockState::Held:
            // The minute counts from entry.time, when the entry was made, and not from the
            // successful open. An entry whose open failed over several ticks is therefore held for
            // less than a minute.
            if (!IsMoreThanSecondsAgo(entry.time, now, kBlockHoldSeconds)) return;
            entry.f.reset();
            entry.state = BlockState::Released;
            events.push_back(EventOf(BlockEventKind::Released, index, entry));
            return;
        case BlockState::Cancelled:
            // Its time lies far back, so the hold rule empties it now; it
            // never held anything, so nothing is closed.
            entry.state = BlockState::Released;
            return;
    }
}

void BlockFileTable::Open(int index, TDateTime now, std::vector<BlockEvent>& events) {
    TBlockFiles& entry = entries_[static_cast<std::size_t>(index - 1)];
    std::error_code error;
    auto hold = OpenContained(opener_, entry.FilePath, error);
    if (!hold) {
        MarkFailed(index, error, events);
        return;
    }
    entry.f = std::move(hold);
    // A hold that is not a StartingLogHold counts as held as soon as it opens; only a starting
    // hold needs confirming.
    if (!dynamic_cast<StartingLogHold*>(entry.f.get())) {
        MarkHeld(index, events);
        return;
    }
    entry.state = BlockState::Starting;
    // started is set again on every open, so each new attempt gets its own kWineAnswerSeconds.
    entry.started = now;
    // A program that answers at once is held at once.
    Confirm(index, now, events);
}

void BlockFileTable::Confirm(int index, TDateTime now, std::vector<BlockEvent>& events) {
    TBlockFiles& entry = entries_[static_cast<std::size_t>(index - 1)];
    auto& starting = static_cast<StartingLogHold&>(*entry.f);
    std::error_code error;
    // A zero wait makes Check only ask, so the tick never blocks.
    switch (starting.Check(std::chrono::milliseconds(0), error)) {
        case StartingLogHold::Progress::Held:
            MarkHeld(index, events);
            return;
        case StartingLogHold::Progress::Refused:
            MarkFailed(index, error, events);
            return;
        case StartingLogHold::Progress::Starting:
            // A hold still starting past kWineAnswerSeconds counts as a failure. MarkFailed drops
            // it, and the next tick starts a fresh attempt.
            if (IsMoreThanSecondsAgo(entry.started, now, kWineAnswerSeconds))
                MarkFailed(index, WineHoldError::NoAnswer, events);
            return;
    }
}

void BlockFileTable::MarkHeld(int index, std::vector<BlockEvent>& events) {
    TBlockFiles& entry = entries_[static_cast<std::size_t>(index - 1)];
    entry.state = BlockState::Held;
    if (entry.openError) {
        entry.openError.clear();
        // FailureCleared is pushed before Held, so the failure note is removed before the held
        // note appears.
        events.push_back(EventOf(BlockEventKind::FailureCleared, index, entry));
    }
    BlockEvent held = EventOf(BlockEventKind::Held, index, entry);
    held.holdEnd = HoldEnd(entry.time);
    events.push_back(std::move(held));
}

void BlockFileTable::MarkFailed(int index, const std::error_code& error, std::vector<BlockEvent>& events) {
    TBlockFiles& entry = entries_[static_cast<std::size_t>(index - 1)];
    // Whatever was started goes (a program that never answered is ended);
    // the entry is tried again at every tick and the failure made known once.
    entry.f.reset();
    entry.state = BlockState::Pending;
    // Only the first failure of a run is told. openError is overwritten each time, so it holds the
    // latest error until the entry is held or cancelled.
    if (!entry.openError) {
        BlockEvent event = EventOf(BlockEventKind::OpenFailed, index, entry);
        event.error = error;
        events.push_back(std::move(event));
    }
    entry.openError = error;
}

int BlockFileTable::HeldCount() const {
    int held = 0;
    // Only confirmed holds are counted; starting ones are not.
    for (const TBlockFiles& entry : entries_) held += entry.state == BlockState::Held ? 1 : 0;
    return held;
}

}  // namespace marlox
