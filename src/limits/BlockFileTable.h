#pragma once
// The log lock: entries that hold an account's Log.txt against Korvex PRO's
// writes for about a minute, which stops its running task. An entry's log is
// opened at the first tick after the entry is made (or at once, by TryNow)
// and released at the first tick more than 60 seconds after it was made. Entries are only appended,
// never reused; at most kMaxBlockEntries are made in one run.
//
// Nothing here waits: a hold that is confirmed only later (one inside a Wine
// prefix, taken by a program Wine has to start) is started, and the ticks
// after it ask whether it holds, giving it kWineAnswerSeconds.
//
// Everything here runs on one thread (the window's); the moment of every
// operation is passed in.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "accounts/TDateTime.h"
#include "platform/platform.h"

namespace marlox {

inline constexpr int kMaxBlockEntries = 10000;
inline constexpr int kBlockHoldSeconds = 60;
// A cancelled entry's time is put this far back, so the next tick empties it.
inline constexpr int kBlockCancelSeconds = 6000;

enum class BlockState {
    Pending,    // the log is to be opened at the next tick
    Starting,   // its hold is started and not yet confirmed; the ticks ask
    Held,       // the log is open against writers
    Cancelled,  // never to be opened; emptied at the next tick
    Released,   // final: nothing open, nothing to do
};

// One lock entry.
struct TBlockFiles {
    TDateTime time = 0;  // when the entry was made; the hold is measured from it
    std::filesystem::path FilePath;
    BlockState state = BlockState::Pending;
    std::unique_ptr<platform::LogHold> f;  // open while Starting or Held
    TDateTime started = 0;                 // when the hold now Starting was started
    int accountId = -1;                    // the account the entry was made for; -1 for none
    // The last failed open while Pending or Starting; cleared once the entry
    // is held, cancelled or released.
    std::error_code openError;
};

// What a tick or a cancellation changed, for the window to make known.
enum class BlockEventKind {
    Held,            // the log was opened and now refuses writers
    Released,        // a held log was closed
    OpenFailed,      // the first failed open of an entry (refused, or not confirmed in time); later
                     // failures of it are not repeated
    FailureCleared,  // an entry whose open had failed is now held, cancelled or released
};

struct BlockEvent {
    BlockEventKind kind = BlockEventKind::Held;
    int index = 0;  // the entry, 1 to BlockCount
    std::filesystem::path path;
    int accountId = -1;
    std::error_code error;  // for OpenFailed
    TDateTime holdEnd = 0;  // for Held: when the hold is due to end
};

// How a lock opens a log; tests put faults in here.
using LogHoldOpener = std::function<std::unique_ptr<platform::LogHold>(const std::filesystem::path&, std::error_code&)>;

// The lock's own: the hold StartLogHoldFor takes, native or inside the log's
// Wine prefix, one that outlasts the table's release a little should this
// program end without releasing it. The window and `marlox-cli watch` hold
// logs through it, and `marlox-cli lock` takes the same hold, so one rule
// decides which hold a log gets.
LogHoldOpener LockTableOpener();

// The note the window shows, on the account's item or in the status bar,
// while an entry's log cannot be opened:
// "Не удаётся заблокировать лог аккаунта <name>: <reason>".
std::string LockFailureNote(std::string_view nameUtf8, const std::error_code& error);

// The note on the account's item while an entry holds its log:
// "Задача остановлена: лог удерживается до hh:mm:ss", `holdEnd` as its time of day.
std::string LockHeldNote(TDateTime holdEnd);

// When the hold of an entry made at `made` is due to end.
TDateTime HoldEnd(TDateTime made);

class BlockFileTable {
public:
    explicit BlockFileTable(LogHoldOpener opener = LockTableOpener());
    BlockFileTable(const BlockFileTable&) = delete;
    BlockFileTable& operator=(const BlockFileTable&) = delete;

    // The number of entries made in this run; it only grows.
    int BlockCount() const { return static_cast<int>(entries_.size()); }
    // Entry `index`, 1 to BlockCount.
    const TBlockFiles& operator[](int index) const { return entries_[static_cast<std::size_t>(index - 1)]; }

    // Makes a pending entry for `path` at `now` and returns its index, or 0
    // when kMaxBlockEntries entries have been made already: the table is
    // left as it was.
    int Add(const std::filesystem::path& path, TDateTime now, int accountId = -1);

    // Cancels every pending entry, and every one whose hold is starting (that
    // attempt is ended): its log is never held and the next tick empties it.
    // Held logs stay held until their normal release.
    std::vector<BlockEvent> CancelPending(TDateTime now);

    // The accounts the entries were made for are gone (another accounts
    // folder is shown, whose accounts take the same numbers): pending and
    // starting entries are cancelled as CancelPending does, and no entry
    // names an account any more, so nothing about them is told of an
    // account of the new list. Held logs stay held until their normal
    // release, told with no account.
    void ForgetAccounts(TDateTime now);

    // Serves pending entry `index` now instead of at the next tick, so a
    // lock takes hold without waiting for the timer: its log is opened (or
    // its hold started, for the ticks to confirm), or the failure is told and
    // the next ticks try again. Other entries are left alone, and an entry in
    // any other state is not touched.
    std::vector<BlockEvent> TryNow(int index, TDateTime now);

    // One tick of the lock timer. Every entry made before the tick is served
    // on its own schedule, whatever happens to the others: pending ones are
    // opened, starting ones asked without waiting, held ones released when
    // their minute is up.
    std::vector<BlockEvent> Tick(TDateTime now);

    // Closes every held log at once, whatever its schedule, and cancels
    // every pending or starting entry: the program is ending and must leave
    // no log held.
    std::vector<BlockEvent> ReleaseAll(TDateTime now);

    // Entries whose log is held at the moment (confirmed).
    int HeldCount() const;

private:
    void Serve(int index, TDateTime now, std::vector<BlockEvent>& events);
    void Open(int index, TDateTime now, std::vector<BlockEvent>& events);
    void Confirm(int index, TDateTime now, std::vector<BlockEvent>& events);
    void MarkHeld(int index, std::vector<BlockEvent>& events);
    void MarkFailed(int index, const std::error_code& error, std::vector<BlockEvent>& events);

    LogHoldOpener opener_;
    std::vector<TBlockFiles> entries_;
};

}  // namespace marlox
