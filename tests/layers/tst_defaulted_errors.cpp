// No new function takes an out-parameter that defaults to nothing
// (`db::DbError* error = nullptr`, `bool* ok = nullptr`, `QStringList*
// added = nullptr`: any pointer to what is not const, whatever its type or
// name, but a widget's parent): a caller could leave it out and take a
// failed read for "none" or lose what it tells. Reads give a db::ReadResult
// instead. Those that remain are listed in defaulted_error_parameters.txt
// beside this test; the test fails naming each one of src that the list
// lacks, and each one the list names that src no longer has.
#include "platform/db/read_result.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <type_traits>

namespace {

// The text with its comments blanked out (their length kept).
QString withoutComments(const QString& text)
{
    QString out = text;
    static const QRegularExpression comment(QStringLiteral(R"(//[^\n]*|/\*.*?\*/)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    for (auto it = comment.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            if (out[i] != QLatin1Char('\n'))
                out[i] = QLatin1Char(' ');
    }
    return out;
}

// The name of the function whose parameter list holds position at: the
// name before the '(' that opens the list.
QString functionAround(const QString& text, qsizetype at)
{
    int depth = 0;
    int braces = 0;   // a default of braces ("QSize size = {}") lies inside the list
    qsizetype i = at;
    for (; i > 0; --i) {
        const QChar c = text[i - 1];
        if (c == QLatin1Char(')')) {
            ++depth;
        } else if (c == QLatin1Char('(')) {
            if (depth == 0)
                break;
            --depth;
        } else if (c == QLatin1Char('}')) {
            ++braces;
        } else if (c == QLatin1Char('{') && braces > 0) {
            --braces;
        } else if (depth == 0 && (c == QLatin1Char(';') || c == QLatin1Char('{'))) {
            return QString();
        }
    }
    if (i <= 0)
        return QString();
    qsizetype end = i - 1;
    while (end > 0 && text[end - 1].isSpace())
        --end;
    qsizetype start = end;
    while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == QLatin1Char('_')
                         || text[start - 1] == QLatin1Char(':') || text[start - 1] == QLatin1Char('~')))
        --start;
    return text.mid(start, end - start);
}

// Each defaulted out-parameter of a source's text, as
// "function(Type* name)".
QStringList defaultedErrorParameters(const QString& source)
{
    const QString text = withoutComments(source);
    static const QRegularExpression parameter(
        QStringLiteral(R"((\bconst\s+)?([A-Za-z_][\w:]*(?:<[^<>;(){}]*>)?)\s*\*\s*([A-Za-z_]\w*)\s*=\s*(?:nullptr|NULL|0)\s*[,)])"));
    QStringList found;
    for (auto it = parameter.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString type = m.captured(2);
        const QString name = m.captured(3);
        // A pointer to const gives nothing back; a widget's parent is no result.
        if (!m.captured(1).isEmpty() || type == QLatin1String("const") || name == QLatin1String("parent"))
            continue;
        const QString type0 = type.section(QStringLiteral("::"), -1);
        found << QStringLiteral("%1(%2* %3)").arg(functionAround(text, m.capturedStart()), type0, name);
    }
    return found;
}

// Each defaulted error out-parameter of the sources under root (.h and
// .cpp), as "path/from/root: function(Type* name)".
QStringList defaultedErrorParametersUnder(const QString& root)
{
    QStringList found;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString rel = QDir(root).relativeFilePath(path);
        for (const QString& p : defaultedErrorParameters(QString::fromUtf8(file.readAll())))
            found << rel + QStringLiteral(": ") + p;
    }
    found.sort();
    found.removeDuplicates();   // overloads of one name are one entry
    return found;
}

// The entries of a list file: one a line, blank lines and "#" lines left out.
QStringList listed(const QString& path)
{
    QFile file(path);
    QStringList entries;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString entry = line.trimmed();
        if (!entry.isEmpty() && !entry.startsWith(QLatin1Char('#')))
            entries << entry;
    }
    return entries;
}

// What the check tells: each parameter found that the list lacks, and each
// entry of the list that nothing found matches.
QStringList checkAgainst(const QStringList& found, const QStringList& kept)
{
    QStringList told;
    for (const QString& f : found)
        if (!kept.contains(f))
            told << QStringLiteral("new defaulted out-parameter: ") + f;
    for (const QString& k : kept)
        if (!found.contains(k))
            told << QStringLiteral("listed but no longer in the sources: ") + k;
    return told;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestDefaultedErrors : public QObject {
    Q_OBJECT
private slots:
    void parametersFound_data();
    void parametersFound();
    void plantedOneFails();
    void sourcesKeepToTheList();
    void readResultTellsEachCase();
};

void TestDefaultedErrors::parametersFound_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("db error") << "bool read(db::Connection& conn, db::DbError* error = nullptr);"
                              << QStringList{"read(DbError* error)"};
    QTest::newRow("text error, member") << "    bool Foo::load(QString* error = nullptr) const;"
                                        << QStringList{"Foo::load(QString* error)"};
    QTest::newRow("name holds err") << "bool go(int a,\n        QString* readErr = nullptr);"
                                    << QStringList{"go(QString* readErr)"};
    QTest::newRow("any name, error type")
        << "std::optional<int> count(Connection& c, const Table& t,\n    db::DbError* cause = nullptr);"
        << QStringList{"count(DbError* cause)"};
    QTest::newRow("after a default of its own")
        << "QImage render(const QString& t, QSize size = {}, QString* error = nullptr);"
        << QStringList{"render(QString* error)"};
    QTest::newRow("two in one list")
        << "bool f(QString* err = nullptr, db::DbError* error2 = nullptr);"
        << QStringList{"f(QString* err)", "f(DbError* error2)"};
    QTest::newRow("not defaulted") << "bool read(db::Connection& conn, db::DbError* error);" << QStringList{};
    QTest::newRow("a reference") << "bool read(db::DbError& error);" << QStringList{};
    QTest::newRow("any other out-parameter") << "bool f(bool* changed = nullptr, int* deferred = nullptr);"
                                             << QStringList{"f(bool* changed)", "f(int* deferred)"};
    QTest::newRow("any name, a read's flag")
        << "QString getVersion(UpgradeHost& host,\n    bool* ok = nullptr);" << QStringList{"getVersion(bool* ok)"};
    QTest::newRow("a pointer to const") << "void f(const QVector<int>* tables = nullptr, const QWidget* w = 0);"
                                        << QStringList{};
    QTest::newRow("a widget's parent") << "explicit Page(QWidget* parent = nullptr);" << QStringList{};
    QTest::newRow("in a comment") << "// read(DbError* error = nullptr) is gone\nint x;" << QStringList{};
}

void TestDefaultedErrors::parametersFound()
{
    QFETCH(QString, source);
    QFETCH(QStringList, found);
    QCOMPARE(defaultedErrorParameters(source), found);
}

// A tree with one listed parameter and one planted beside it: the check
// names the planted one alone; listed, it passes; gone, its entry is named.
void TestDefaultedErrors::plantedOneFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("src"));
    QVERIFY(writeFile(root + QStringLiteral("/platform/file_work.h"),
                      "#pragma once\nbool writeFile(const QString& path, QString* error = nullptr);\n"));
    const QStringList kept{QStringLiteral("platform/file_work.h: writeFile(QString* error)")};
    QCOMPARE(checkAgainst(defaultedErrorParametersUnder(root), kept), QStringList{});

    QVERIFY(writeFile(root + QStringLiteral("/lookups/rules/new_read.h"),
                      "#pragma once\nnamespace arq {\n"
                      "std::optional<QString> captionOf(db::Connection& conn, qint64 key,\n"
                      "                                 db::DbError* error = nullptr);\n}\n"));
    QCOMPARE(checkAgainst(defaultedErrorParametersUnder(root), kept),
             QStringList{QStringLiteral("new defaulted out-parameter: lookups/rules/new_read.h: "
                                        "captionOf(DbError* error)")});

    QVERIFY(QFile::remove(root + QStringLiteral("/platform/file_work.h")));
    QCOMPARE(checkAgainst(defaultedErrorParametersUnder(root), kept),
             (QStringList{QStringLiteral("new defaulted out-parameter: lookups/rules/new_read.h: "
                                         "captionOf(DbError* error)"),
                          QStringLiteral("listed but no longer in the sources: ") + kept.first()}));
}

void TestDefaultedErrors::sourcesKeepToTheList()
{
    const QString root = QStringLiteral(ARQ_SOURCE_DIR "/src");
    const QString list = QStringLiteral(ARQ_SOURCE_DIR "/tests/layers/defaulted_error_parameters.txt");
    QVERIFY2(QFileInfo(root + QStringLiteral("/platform/db/read_result.h")).exists(), qPrintable(root));
    const QStringList kept = listed(list);
    QVERIFY2(!kept.isEmpty(), qPrintable(list));
    const QStringList told = checkAgainst(defaultedErrorParametersUnder(root), kept);
    QVERIFY2(told.isEmpty(), qPrintable(QStringLiteral("\n") + told.join(QLatin1Char('\n'))
                                        + QStringLiteral("\nA read returns db::ReadResult (platform/db/read_result.h); "
                                                         "an out-parameter takes no default.")));
}

// A read's result is asked, never taken for a value: no conversion to
// bool or to the value, and each of its three cases told apart.
void TestDefaultedErrors::readResultTellsEachCase()
{
    using arq::db::ReadResult;
    static_assert(!std::is_convertible_v<ReadResult<QString>, bool>);
    static_assert(!std::is_constructible_v<bool, ReadResult<QString>>);
    static_assert(!std::is_convertible_v<ReadResult<QString>, QString>);
    static_assert(!std::is_constructible_v<bool, arq::db::ReadDone>);

    const ReadResult<QString> found(QStringLiteral("Colt"));
    QVERIFY(found.found() && !found.none() && !found.failed());
    QCOMPARE(found.value(), QStringLiteral("Colt"));
    const ReadResult<QString> none(arq::db::noneFound);
    QVERIFY(!none.found() && none.none() && !none.failed());
    const ReadResult<QString> failed(
        arq::db::ReadFailed{arq::db::DbError(arq::db::ErrInUse, QStringLiteral("in use"))});
    QVERIFY(!failed.found() && !failed.none() && failed.failed());
    QCOMPARE(failed.error().number, qint64(arq::db::ErrInUse));
    // A failure always tells a cause, even one given without any.
    const arq::db::ReadDone causeless(arq::db::ReadFailed{arq::db::DbError()});
    QVERIFY(causeless.failed() && causeless.error().isError());
}

QTEST_MAIN(TestDefaultedErrors)
#include "tst_defaulted_errors.moc"
