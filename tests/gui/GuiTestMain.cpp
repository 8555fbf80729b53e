// Runs every registered window test class inside one QApplication;
// MARLOX_GUI_TEST_CLASS names the one class to run instead.
#include <QApplication>
#include <QLoggingCategory>
#include <QTest>

#include "GuiTestSupport.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The tray icon asks every platform for tray-window changes, which only
    // some platforms announce; the offscreen one says so on every window.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect=false"));
    const QByteArray only = qgetenv("MARLOX_GUI_TEST_CLASS");
    int failed = 0;
    int ran = 0;
    for (const auto& factory : marlox::guitest::RegisteredTests()) {
        const std::unique_ptr<QObject> test = factory();
        if (!only.isEmpty() && only != test->metaObject()->className()) continue;
        failed += QTest::qExec(test.get(), argc, argv);
        ++ran;
    }
    return failed == 0 && ran > 0 ? 0 : 1;
}
