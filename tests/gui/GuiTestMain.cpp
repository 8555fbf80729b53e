// Runs every registered window test class inside one QApplication.
#include <QApplication>
#include <QLoggingCategory>
#include <QTest>

#include "GuiTestSupport.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The tray icon asks every platform for tray-window changes, which only
    // some platforms announce; the offscreen one says so on every window.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect=false"));
    int failed = 0;
    for (const auto& factory : marlox::guitest::RegisteredTests()) {
        const std::unique_ptr<QObject> test = factory();
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
