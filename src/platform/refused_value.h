#pragma once
// A value the owner typed that the collection refused, told as the program
// goes on or as it ends. While someone is there to answer (Enter in a grid
// cell, leaving a box, File Exit) it is told in a box through the prompt
// seam. Once the system asked the program to end (an end signal: logout,
// shutdown, the terminal closed, Ctrl+C) no one may be there to answer a box
// and the end must go on at once: it is written to the update log instead,
// with the value, where the owner finds it afterwards.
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

} // namespace arq
