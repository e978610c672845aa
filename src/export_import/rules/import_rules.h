#pragma once
// Importing a delimited text file of one data kind into the collection: the
// eleven lookup lists, items ("Firearms", "BoundBookFirearm") and persons
// ("Person", "BoundBookPerson"). One import is one transaction: it adds every
// row of the file or, when a line fails, nothing at all.
#include <QString>
#include <functional>

namespace arq::db { class Connection; }

namespace arq::expimp {

struct ImportRequest {
    QString kind;              // one of dataKinds()
    QString separator;         // taken whole
    bool headings = false;     // the first line is a heading and is not imported
};

struct ImportOutcome {
    bool completed = false;    // every line was handled and the transaction committed
    bool cancelled = false;
    bool notImplemented = false;
    qint64 added = 0;          // rows added (items, persons or list values)
    qint64 duplicates = 0;     // lines left out because the collection holds them already
    qint64 failedLine = 0;     // the line of the file that stopped the import
    QString message;           // the message for the user, success or failure
};

// Told now and then with the characters read so far and in all; returning
// false cancels the import (nothing is changed).
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;

// Imports the decoded text of a file.
ImportOutcome importText(db::Connection& conn, const ImportRequest& request, const QString& text,
                         const ImportProgress& progress = {});
// Reads and imports a file (UTF-8 with or without byte-order mark, or Windows-1252).
ImportOutcome importFile(db::Connection& conn, const ImportRequest& request, const QString& path,
                         const ImportProgress& progress = {});

// The question the item kinds ask before they start.
QString duplicateItemsQuestion();   // "This action may result in duplicate firearm entries.  Do you want to continue?"
bool asksBeforeImport(const QString& kind);

} // namespace arq::expimp
