#include "platform/db/db_error.h"

#include <QRegularExpression>
#include <QStringList>
#include <cerrno>
#include <sqlite3.h>

namespace arq::db {

bool isDiskFullCode(int sqliteCode, int systemErrno)
{
    if ((sqliteCode & 0xff) == SQLITE_FULL)
        return true;
    return (sqliteCode & 0xff) == SQLITE_IOERR && systemErrno == ENOSPC;
}

QString diskFullText(const DbError& error, const QString& kept)
{
    if (!error.diskFull())
        return QString();
    QString text = QStringLiteral("The disk that holds the collection's folder, %1, is full.  ").arg(error.fullDiskFolder);
    if (!kept.isEmpty())
        text += kept + QStringLiteral("  ");
    return text + QStringLiteral("Free some space on that disk, then try again.");
}

DbError heldAs(const DbError& error, const QString& held)
{
    if (error.number != ErrInUse)
        return error;
    return {error.number, inUseText(held), error.fullDiskFolder};
}

QString errorDetail(const DbError& error)
{
    if (!error.description.trimmed().isEmpty() || !error.number)
        return error.description.trimmed();
    return QStringLiteral("The collection refused it (error %1).").arg(error.number);
}

QString writeFailureText(const QString& lead, const DbError& error, const QString& kept, const QString& detail)
{
    static const QRegularExpression bareNumber(QStringLiteral("^\\s*-?\\d+\\s*$"));
    QStringList lines;
    for (const QString& part : {lead, diskFullText(error, kept), detail})
        if (!part.isEmpty())
            for (QString line : part.split(QLatin1Char('\n'))) {
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                lines << line;
            }
    for (int i = 0; i < lines.size(); ++i) {
        if (!bareNumber.match(lines.at(i)).hasMatch())
            continue;
        const QString number = QStringLiteral("Error ") + lines.at(i).trimmed();
        lines[i] = i + 1 < lines.size() ? number + QStringLiteral(": ") + lines.takeAt(i + 1) : number;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace arq::db
