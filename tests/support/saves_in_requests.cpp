#include "support/saves_in_requests.h"

#include "platform/db/lock_wait.h"

#include <QTest>

#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>

namespace arqtest {
namespace {
int g_letThrough = 0;   // SavesOutsideRequestsLetThrough alive
int g_counted = 0;

// Whether the save was asked by an event or a signal (a click, a key, a
// timer, a window's activation): the owner's. A test's own writes to set
// up its collection, and the program's code it calls directly, are not:
// from the save outwards, Qt's event delivery or signals come before the
// test function, which QtTest runs through QMetaMethod::invoke.
bool askedByEventOrSignal()
{
    void* frames[256];
    const int n = backtrace(frames, 256);
    const auto fileOf = [&frames](int i) {
        Dl_info info;
        return dladdr(frames[i], &info) && info.dli_fname ? info.dli_fname : "";
    };
    for (int i = 0; i < n; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_fname)
            continue;
        const char* file = info.dli_fname;
        if (!std::strstr(file, "libQt6Core") && !std::strstr(file, "libQt6Gui") && !std::strstr(file, "libQt6Widgets"))
            continue;
        const bool runsTestFunction = info.dli_sname && std::strncmp(info.dli_sname, "_ZNK11QMetaMethod6invoke", 24) == 0
                                      && i + 1 < n && std::strstr(fileOf(i + 1), "libQt6Test");
        return !runsTestFunction;
    }
    return false;
}

void onSaveOutsideRequests(const QString& statement)
{
    // A PRAGMA sets the connection's own state (query_only, cache_size),
    // which no other program's hold refuses: no save.
    if (statement.trimmed().startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive) || !askedByEventOrSignal())
        return;
    if (g_letThrough > 0) {
        ++g_counted;
        return;
    }
    const QByteArray text = QStringLiteral("A save ran outside the owner's requests while a window was shown: %1")
                                .arg(statement)
                                .toUtf8();
    if (QTest::currentTestFunction())
        QTest::qFail(text.constData(), __FILE__, __LINE__);
    else
        qFatal("%s", text.constData());
}

// Set in every test program as it starts.
const bool g_set = [] {
    arq::db::setOnSaveOutsideRequests(onSaveOutsideRequests);
    return true;
}();
}

SavesOutsideRequestsLetThrough::SavesOutsideRequestsLetThrough()
{
    if (g_letThrough++ == 0)
        g_counted = 0;
}

SavesOutsideRequestsLetThrough::~SavesOutsideRequestsLetThrough() { --g_letThrough; }

int SavesOutsideRequestsLetThrough::count() const { return g_counted; }

}
