#pragma once
// Scripted prompts that also note the cursor each prompt was shown under:
// the shape of the override cursor in force then, or "normal" when none.
#include "platform/prompt.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStringList>

namespace arqtest {

class CursorWatchingPrompts : public arq::ScriptedPrompts {
public:
    // One entry a prompt, in order.
    QStringList cursors;

    arq::Answer message(const QString& text, arq::Buttons buttons, arq::Icon icon, const QString& title) override
    {
        note();
        return ScriptedPrompts::message(text, buttons, icon, title);
    }
    QString saveFileAskingNothing(const QString& title, const QString& dir, const QString& filter) override
    {
        note();
        return ScriptedPrompts::saveFileAskingNothing(title, dir, filter);
    }

    // The override cursor in force now, named as cursors names it.
    static QString cursorNow()
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (!cursor)
            return QStringLiteral("normal");
        switch (cursor->shape()) {
        case Qt::WaitCursor: return QStringLiteral("wait");
        case Qt::BusyCursor: return QStringLiteral("busy");
        case Qt::ArrowCursor: return QStringLiteral("arrow");
        default: return QString::number(int(cursor->shape()));
        }
    }

private:
    void note() { cursors << cursorNow(); }
};

} // namespace arqtest
