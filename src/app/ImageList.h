#pragma once
// The main window's shared icons, addressed by the positions the rest of the
// program uses: 1 account, 2 update notice, 3 apply, 5-9 period presets,
// 11 account over a limit.

#include <QIcon>
#include <QString>

namespace marlox {

class ImageList {
public:
    static constexpr int kAccount = 1;
    static constexpr int kNewVersion = 2;
    static constexpr int kApply = 3;
    // The period presets.
    static constexpr int kToday = 5;
    static constexpr int kYesterday = 6;
    static constexpr int kWeek = 7;
    static constexpr int kMonth = 8;
    static constexpr int kDateRange = 9;
    static constexpr int kAccountOverLimit = 11;

    // The icon at `index`; a null icon for a position that holds none.
    static QIcon Icon(int index);
    // The resource name at `index` ("xfn-friend"); empty when none.
    static QString Name(int index);
    static QIcon ApplicationIcon();

private:
    static void EnsureLoaded();
};

// The image an account's item shows: over a limit (marked) or not.
inline int AccountImage(bool isError) { return isError ? ImageList::kAccountOverLimit : ImageList::kAccount; }

}  // namespace marlox
