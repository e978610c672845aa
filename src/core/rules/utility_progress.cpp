/*
 * Supplies the wording for long work on the collection: headline, current step, the wait for
 * another program, and the notice or log line when the work stops. The texts are chosen by the
 * kind of work and, for steps, by the stage reached. Nothing here keeps state or touches a file.
 * The log lines are built on the headline, so changing a headline changes them too.
 */
#include "core/rules/utility_progress.h"

namespace arq {

namespace {

QString amountOf(qint64 n, const char* unit)
{
    // Only exactly 1 goes without the "s", so 0 gives "0 seconds".
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(unit) + (n == 1 ? QString() : QStringLiteral("s"));
}

// "1 minute", "90 seconds": whole minutes as minutes, anything else in
// seconds, rounded up.
QString durationText(std::chrono::milliseconds bound)
{
    const qint64 ms = bound.count();
    // 120000 ms gives "2 minutes" and 90000 ms gives "90 seconds". 1500 ms becomes (1500 + 999) /
    // 1000 = 2, so "2 seconds". Zero is kept out of the minutes and gives "0 seconds".
    if (ms > 0 && ms % 60000 == 0)
        return amountOf(ms / 60000, "minute");
    return amountOf((ms + 999) / 1000, "second");
}

} // namespace

// The source is used only for a restore, where it is the file read from, and for a backup, where
// it is the target.
QString collectionWorkHeadline(CollectionWork work, const QString& source)
{
    switch (work) {
    case CollectionWork::Restore: return QStringLiteral("Restoring arqb.db from ") + source;
    case CollectionWork::Clear: return QStringLiteral("Clearing arqb.db");
    case CollectionWork::Compact: return QStringLiteral("Compacting and repairing arqb.db");
    case CollectionWork::StoreValues: return QStringLiteral("Saving what you entered");
    case CollectionWork::Backup: return QStringLiteral("Backing up arqb.db to ") + source;
    case CollectionWork::Start: return QStringLiteral("Starting Arquebel");
    }
    return {};
}

QString collectionWorkStepText(CollectionWork work, CollectionWorkStep step)
{
    // The first three steps read the same for every kind of work. FileWork leaves this switch, and
    // the second one words it by kind: Clear with Reopening tells of opening the collection, Clear
    // with FileWork of copying the empty one.
    switch (step) {
    case CollectionWorkStep::ClosingMainWindow: return QStringLiteral("Closing the main window\u2026");
    case CollectionWorkStep::Reopening: return QStringLiteral("Opening the collection again\u2026");
    case CollectionWorkStep::CheckingSource: return QStringLiteral("Reading the backup\u2026");
    case CollectionWorkStep::FileWork: break;
    }
    switch (work) {
    case CollectionWork::Restore: return QStringLiteral("Copying the backup into arqb.db\u2026");
    case CollectionWork::Clear: return QStringLiteral("Copying the empty collection into arqb.db\u2026");
    case CollectionWork::Compact: return QStringLiteral("Making the safety copy and compacting arqb.db\u2026");
    case CollectionWork::StoreValues: return QStringLiteral("Saving the values entered in the open windows\u2026");
    case CollectionWork::Backup: return QStringLiteral("Copying arqb.db into the backup\u2026");
    case CollectionWork::Start: return QStringLiteral("Checking arqb.db and security.db\u2026");
    }
    return {};
}

QString otherProgramWaitText(const QString& heldFile)
{
    // An empty name falls back to "the collection", so the sentence stays complete when the held
    // file is not known.
    return QStringLiteral("Waiting for another program to finish with ")
        + (heldFile.isEmpty() ? QStringLiteral("the collection") : heldFile) + QStringLiteral("\u2026");
}

QString waitBoundText(std::chrono::milliseconds bound, CollectionWork work)
{
    if (work == CollectionWork::Start)
        return QStringLiteral("Arquebel waits up to ") + durationText(bound)
            + QStringLiteral(".  If that program is still using it then, or if you cancel, Arquebel does not start, "
                             "and nothing is changed.");
    // Unlike the other two texts, this one does not mention cancelling, in line with
    // collectionWorkCancelled, which has no notice for this work.
    if (work == CollectionWork::StoreValues)
        return QStringLiteral("Arquebel waits up to ") + durationText(bound)
            + QStringLiteral(".  If that program is still using it then, what you entered stays where you "
                             "entered it.");
    return QStringLiteral("Arquebel waits up to ") + durationText(bound)
        + QStringLiteral(".  If that program is still using it then, or if you cancel, arqb.db is left as it was.");
}

RuleNotice collectionWorkCancelled(CollectionWork work)
{
    QString what;
    switch (work) {
    case CollectionWork::Restore: what = QStringLiteral("Restoring"); break;
    case CollectionWork::Clear: what = QStringLiteral("Clearing"); break;
    case CollectionWork::Compact: what = QStringLiteral("Compacting"); break;
    case CollectionWork::StoreValues:
    // These two kinds give a default notice without text, so a caller has nothing to show for
    // them.
    case CollectionWork::Start: return {};
    case CollectionWork::Backup:
        // A backup returns early because its notice speaks of the backup file, not of an unchanged
        // database.
        return {QStringLiteral("Backing up arqb.db was cancelled.  No backup file was written."), Icon::Information,
                QStringLiteral("ARQB Notice")};
    }
    return {what + QStringLiteral(" arqb.db was cancelled.  Your database has not been changed."), Icon::Information,
            QStringLiteral("ARQB Notice")};
}

QString collectionWorkCancelledLogLine(CollectionWork work, const QString& source)
{
    // For a restore from "a.db" the line begins "Restoring arqb.db from a.db: cancelled by the
    // owner".
    return collectionWorkHeadline(work, source)
        + QStringLiteral(": cancelled by the owner while another program held the collection; arqb.db was left as "
                         "it was.");
}

QString collectionWorkEndedLogLine(CollectionWork work, const QString& source, bool done)
{
    // A backup has its own endings: what matters when it stops is whether a backup file was
    // written, while the other kinds tell of the state of arqb.db and that the collection stays
    // closed.
    if (work == CollectionWork::Backup)
        return collectionWorkHeadline(work, source)
            + (done ? QStringLiteral(": done as Arquebel was asked to end.")
                    : QStringLiteral(": cancelled as Arquebel was asked to end; no backup file was written."));
    return collectionWorkHeadline(work, source)
        + (done ? QStringLiteral(": done as Arquebel was asked to end; the collection is not opened again.")
                : QStringLiteral(": cancelled as Arquebel was asked to end; arqb.db was left as it was."));
}

} // namespace arq
