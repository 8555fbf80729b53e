#include "ImageList.h"

#include <array>
#include <utility>

// The icons are compiled into a static library, whose resources the linker
// would leave out unless something asks for them.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace marlox {

namespace {

constexpr std::array<std::pair<int, const char*>, 9> kNamesByIndex{{
    {1, "xfn-friend"},
    {2, "new-text"},
    {3, "tick"},
    {5, "calendar-day"},
    {6, "calendar-previous"},
    {7, "calendar-select-week"},
    {8, "calendar-select-month"},
    {9, "calendar-select-days-span"},
    {11, "xfn-sweetheart"},
}};

}  // namespace

void ImageList::EnsureLoaded() {
    static const bool loaded = [] {
        InitIconResources();
        return true;
    }();
    (void)loaded;
}

QString ImageList::Name(int index) {
    for (const auto& [position, name] : kNamesByIndex) {
        if (position == index) return QString::fromLatin1(name);
    }
    return {};
}

QIcon ImageList::Icon(int index) {
    const QString name = Name(index);
    if (name.isEmpty()) return {};
    EnsureLoaded();
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

QIcon ImageList::ApplicationIcon() {
    EnsureLoaded();
    return QIcon(QStringLiteral(":/icons/marlox.svg"));
}

}  // namespace marlox
