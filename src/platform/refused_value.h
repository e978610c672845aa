#pragma once
// A value the owner typed that the collection refused, told as the program
// goes on or as it ends. While someone is there to answer (Enter in a grid
// cell, leaving a box, File Exit) it is told in a box through the prompt
// seam. Once the system asked the program to end (an end signal: logout,
// shutdown, the terminal closed, Ctrl+C) no one may be there to answer a box
// and the end must go on at once: it is written to the update log instead,
// with the value, where the owner finds it afterwards.
#include "platform/db/db_error.h"
#include "platform/rule_notice.h"

#include <QVariant>

namespace arq {

// Shows the notice as showNotice does, or, after an end signal, writes
// refusedValueLogLine to the update log.
void tellRefusedValue(const RuleNotice& notice, const QVariant& typed);

// Shows the notice, or, after an end signal, writes it on one line to the
// update log ("Arquebel closes: ..."): what went wrong with a value that was
// stored (its copy elsewhere failed), told without waiting for an answer.
void tellOrLogAtEnd(const RuleNotice& notice);

// The update log's line for a refused value at the end: the value as typed
// (a null value: "a change"), then the notice's text on one line.
//   Arquebel closes: the value typed, "13/45/2021", was not stored. The
//   change was not saved. The value you entered isn't valid for ...
QString refusedValueLogLine(const QString& text, const QVariant& typed);

// The owner's end of the run (File Exit or the main window's close box)
// while the main window's close stores the values still being typed, its
// own and those of the windows open over it, before anything is taken down.
// A value refused then because another program holds the collection stops
// the end: it is not told where it was refused; the shell tells it once
// (exitRefusedNotice) and stays, the value in its field. One at a time.
class OwnerExitStores {
public:
    OwnerExitStores();
    ~OwnerExitStores();
    OwnerExitStores(const OwnerExitStores&) = delete;
    OwnerExitStores& operator=(const OwnerExitStores&) = delete;
    // The first value refused for another program's hold, as the message
    // names it; empty when none was.
    QString refused() const;
};
// Whether the owner's end is storing the values (an OwnerExitStores lives).
bool ownerExitUnderWay();

// Tells a value the collection refused as tellRefusedValue does, except
// during the owner's end, where one refused because another program holds
// the collection (db::ErrInUse) stops that end instead, named as `what`.
// True when it stopped the end.
bool tellRefusedValue(const RuleNotice& notice, const QVariant& typed, const QString& what, const db::DbError& error);

} // namespace arq
