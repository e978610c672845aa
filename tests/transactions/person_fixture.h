#pragma once
// A small collection database holding only the Person table, with the
// persons' look-up list open over it as the main window opens it. Rows are
// added with explicit Nulls where a test needs them.
#include "lookups/lookup_lists.h"
#include "support/test_env.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QtTest>
#include <memory>

namespace arqtest {

struct PersonValues {
    QVariant lastName, firstName, prefix, mi, suffix, busName, street1, licenseNo;
};

inline QVariant null() { return QVariant(); }

class PersonDb {
public:
    PersonDb()
    {
        path = folder.file(QStringLiteral("arqb.db"));
        QVERIFY2(m_conn.open(path, false), qPrintable(m_conn.lastError().description));
        QVERIFY(m_conn.execute(QStringLiteral(
            "CREATE TABLE Person (seqKey INTEGER PRIMARY KEY AUTOINCREMENT, "
            "prefix TEXT COLLATE NOCASE, firstName TEXT COLLATE NOCASE, mi TEXT COLLATE NOCASE, "
            "lastName TEXT COLLATE NOCASE, suffix TEXT COLLATE NOCASE, BusName TEXT COLLATE NOCASE, "
            "Street1 TEXT COLLATE NOCASE, Street2 TEXT COLLATE NOCASE, City TEXT COLLATE NOCASE, "
            "State TEXT COLLATE NOCASE, Zip TEXT COLLATE NOCASE, Country TEXT COLLATE NOCASE, "
            "LicenseNo TEXT COLLATE NOCASE, nonLicenseID TEXT COLLATE NOCASE, nonLicenseDOB TEXT, "
            "AlienResidenceDoc TEXT COLLATE NOCASE, Known INTEGER)")));
    }

    arq::db::Connection& conn() { return m_conn; }

    qint64 add(const PersonValues& v, qint64 key = 0)
    {
        QVariantList params{v.prefix, v.firstName, v.mi, v.lastName, v.suffix, v.busName, v.street1, v.licenseNo};
        QString sql = QStringLiteral("INSERT INTO Person (prefix, firstName, mi, lastName, suffix, BusName, "
                                     "Street1, LicenseNo%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?%2)")
                          .arg(key ? QStringLiteral(", seqKey") : QString(), key ? QStringLiteral(", ?") : QString());
        if (key)
            params.append(key);
        if (!conn().execute(sql, params))
            qFatal("insert failed: %s", qPrintable(conn().lastError().description));
        return conn().lastInsertId();
    }

    // Opens the persons' list with the main window's query.
    void openPersons()
    {
        if (!m_lists.open(arq::LookupList::Person, conn()))
            qFatal("open failed: %s", qPrintable(persons().lastError().description));
    }
    arq::db::Recordset& persons() { return *m_lists.recordset(arq::LookupList::Person); }

    // Every stored value of Person, Nulls told apart from empty text, read
    // through a connection of its own.
    QString dump() const
    {
        arq::db::Connection reader;
        if (!reader.open(path))
            return QStringLiteral("<cannot open>");
        QSqlQuery q(reader.database());
        q.exec(QStringLiteral("SELECT * FROM Person ORDER BY seqKey"));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }

    // Key of the row at 1-based position `row` of the persons' list.
    qint64 keyAtRow(qint64 row)
    {
        return persons().valueAt(row - 1, persons().fieldIndex(QStringLiteral("seqKey"))).toLongLong();
    }
    // 1-based position of the row with this key, -1 when absent.
    qint64 rowOfKey(qint64 key)
    {
        const int f = persons().fieldIndex(QStringLiteral("seqKey"));
        for (qint64 i = 0; i < persons().recordCount(); ++i)
            if (persons().valueAt(i, f).toLongLong() == key)
                return i + 1;
        return -1;
    }

    TempDataFolder folder;
    QString path;

private:
    arq::db::Connection m_conn;
    arq::LookupLists m_lists;   // closed before the connection
};

// The keys of the standard people, in the order of the persons' list:
// acme (business only, Null names), blank (blank names), adams (a person who
// is also the business "ACME ARMS "), brown and zeller (one licence number),
// jones (Null prefix, mi, suffix, street and licence), smith and smith2
// (namesakes: "Smith" and "smith  "), vandyke (inner double blank).
struct People {
    qint64 smith, smith2, brown, zeller, acme, blank, jones, vandyke, adams;
    // The keys by the names above, for data-driven tests.
    QHash<QString, qint64> byName() const
    {
        return {{"smith", smith}, {"smith2", smith2}, {"brown", brown}, {"zeller", zeller}, {"acme", acme},
                {"blank", blank}, {"jones", jones}, {"vandyke", vandyke}, {"adams", adams}};
    }
};

inline People addPeople(PersonDb& db)
{
    People p;
    p.smith = db.add({"Smith", "John", null(), "Q", null(), null(), "10 Oak Rd", null()});
    p.smith2 = db.add({"smith  ", "John", "", "Q", "", "", "22 Elm St", "1-23-456"});
    p.brown = db.add({"Brown", "Alice", "Mrs.", "", "", "", "3 Pine", "5-55-555-01"});
    p.zeller = db.add({"Zeller", "Bob", "", "", "Jr.", "", "4 Pine", "5-55-555-01"});
    p.acme = db.add({null(), null(), null(), null(), null(), "Acme Arms", "1 Main St", null()});
    p.blank = db.add({"  ", " ", null(), null(), null(), "", null(), null()});
    p.jones = db.add({"Jones", "Mary", null(), null(), null(), null(), null(), null()});
    p.vandyke = db.add({"Van  Dyke", "Pete", "", "", "", "", "8 Dock", ""});
    p.adams = db.add({"Adams", "Zed", "", "", "", "ACME ARMS ", "99 Side St", "7-77"});
    return p;
}

} // namespace arqtest
