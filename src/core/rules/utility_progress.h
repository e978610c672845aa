#pragma once
// The words of the window that Restore, Clear and Compact show from the
// owner's go-ahead until the main window is back (and Backup while it
// copies), and how long they wait for another program to finish with the
// collection or with the file they read.
#include "platform/rule_notice.h"

#include <QString>

#include <chrono>

namespace arq {

// The work that closes the main window, changes arqb.db and opens it again;
// and the store of the values the open windows keep before the main window
// closes (StoreValues), which waits for other programs the same way; and
// Backup, which copies arqb.db with the main window open; and the start's
// check of the data files (Start), which waits for another program's hold
// on them the same way before it opens them.
enum class CollectionWork { Restore, Clear, Compact, StoreValues, Backup, Start };

// How long the work waits, in all, for other programs' reads and saves of
// the collection to end (longer than any ordinary read: a backup, a
// report); past it the collection is left as it was.
inline constexpr std::chrono::milliseconds kOtherProgramWaitBound{60000};

// What the work does, the window's first line: "Restoring arqb.db from
// /home/ann/ARQBBU.db"; source is the restored file (a backup's target).
QString collectionWorkHeadline(CollectionWork work, const QString& source = QString());

// The steps it shows in turn; a Restore reads its source first.
enum class CollectionWorkStep { CheckingSource, ClosingMainWindow, FileWork, Reopening };
QString collectionWorkStepText(CollectionWork work, CollectionWorkStep step);

// The line shown while another program's lock holds the work, naming the
// file held (its name) when it is not the collection, and the line under
// it that states the bound ("Arquebel waits up to 1 minute...").
QString otherProgramWaitText(const QString& heldFile = QString());
QString waitBoundText(std::chrono::milliseconds bound, CollectionWork work = CollectionWork::Restore);

// Told when the owner cancelled the work before it changed anything.
RuleNotice collectionWorkCancelled(CollectionWork work);
// The update log's line of that cancel, the work named by its headline.
QString collectionWorkCancelledLogLine(CollectionWork work, const QString& source = QString());
// The update log's line of a work the program's end (an end signal) came
// into: cancelled with arqb.db as it was (a Backup: with no backup file
// written), or done (done); either way the main window is not opened again.
QString collectionWorkEndedLogLine(CollectionWork work, const QString& source, bool done);

} // namespace arq
