// The bare Qt start-up the main window's start is held against: a program
// that opens the collection file through Qt SQL, reads the six caption
// columns and the key of every item, builds the captions, sorts them with
// letter case ignored and fills an editable combo box with them. Nothing of
// Arquebel is linked.
//
//   anchor_qt_startup <collection file>
// prints "anchor <elapsed ms> <peak resident MB> <MB before the read> <entries>
// <processor ms>"; the elapsed time runs from the QApplication to the filled
// combo box with its first entry shown, the processor time is the process's
// own (every thread, from its start) at the same moment.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <cstdio>
#include <ctime>
#include <QFile>

// VmHWM: the peak resident size of this process alone, in megabytes
// (ru_maxrss keeps the peak of the process that started it).
static double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer timer;
    timer.start();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: anchor_qt_startup <collection file>\n");
        return 1;
    }
    const double baseMegabytes = peakMegabytes();
    QStringList captions;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("anchor"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        if (!db.open()) {
            std::fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT seqKey, Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer "
                                   "FROM Firearm"))) {
            std::fprintf(stderr, "cannot read the items\n");
            return 1;
        }
        while (q.next()) {
            QString caption;
            for (int c = 1; c <= 6; ++c) {
                caption += q.value(c).toString();
                caption += QLatin1Char(' ');
            }
            caption += QStringLiteral("(Bar Code = ") + q.value(0).toString() + QLatin1Char(')');
            captions.append(caption);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("anchor"));
    captions.sort(Qt::CaseInsensitive);
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems(captions);
    combo.setCurrentIndex(0);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const double cpuMs = double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
    std::printf("anchor %.1f %.1f %.1f %lld %.1f\n", ms, peakMegabytes(), baseMegabytes,
                static_cast<long long>(combo.count()), cpuMs);
    return 0;
}
