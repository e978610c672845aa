#pragma once
#include <QString>

namespace arq {
// Makes the update log anew (empties it) and writes its first line: the
// log's path followed by the current date and time.
void startUpdateLog(const QString& path);
} // namespace arq

// Appends one line ended by CR LF to the file named by gstrLogFile, opening
// and closing the file at every call. A failure is told to the user once per
// run through the prompt seam; the caller goes on.
void writeUpdateLog(const QString& text);
// Builds an error line: "Error, <proc>; Err.Number = <n> Err.Description = <d>".
QString errorLine(const QString& procedure, long long number, const QString& description);
