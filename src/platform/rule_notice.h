#pragma once
// What a rule hands its window to tell the user: rules show no boxes, the
// window shows the notice (showNotice) through the prompt seam.
#include "platform/prompt.h"
#include <QString>
#include <QVector>

namespace arq {

// A message a rule hands its window to show.
struct RuleNotice {
    QString text;
    Icon icon = Icon::None;
    QString title;   // "" shows the application title

    bool operator==(const RuleNotice&) const = default;
};

using RuleNotices = QVector<RuleNotice>;

// Shows the notice as a box with an OK button (the window's side).
inline void showNotice(const RuleNotice& notice)
{
    msgBox(notice.text, Buttons::Ok, notice.icon, notice.title);
}

// Shows each notice in turn.
inline void showNotices(const RuleNotices& notices)
{
    for (const RuleNotice& n : notices)
        showNotice(n);
}

} // namespace arq
