#pragma once
#include <QString>

class QDateTime;

namespace arq {
// Makes the update log anew (empties it) and writes its first line: the
// log's path followed by the current date and time. The later lines go to
// that file.
void startUpdateLog(const QString& path);
// Names the file the later lines go to, leaving it as it is (tests; a run
// starts its log with startUpdateLog).
void setUpdateLogPath(const QString& path);
QString updateLogPath();
// The date and time as the log's first line carries them: the locale's short
// date, a blank and its time format.
QString updateLogTimestamp(const QDateTime& when);
// Forgets that a failure of the log has been told, so the next one is told
// again (tests; a run tells only the first).
void resetUpdateLogWarning();
// Text from outside the program (a line of a file it reads) as one line of
// the log shows it: each control character (a line break, a carriage
// return, NUL, ESC, DEL and the like) as \xNN (the line and paragraph
// separators as \u2028, \u2029), and a backslash doubled, so
// that what the text held can be told and no line of the log is broken or
// rewritten by it.
QString escapedForLog(const QString& text);
} // namespace arq

// Appends one line ended by CR LF to the update log's file, opening
// and closing the file at every call; nothing while no log is named. A failure is told to the user once per
// run through the prompt seam; the caller goes on.
void writeUpdateLog(const QString& text);
// Builds an error line: "Error, <proc>; Err.Number = <n> Err.Description = <d>".
QString errorLine(const QString& procedure, long long number, const QString& description);
