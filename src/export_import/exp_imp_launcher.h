#pragma once
// Opening the export and import window from the utilities window.
#include <QString>
#include <functional>

class QWidget;

namespace arq {

class Session;

// Shows the export (or import) window modally over parent, on the session's
// connection, with its file dialog starting in folder. afterImport runs once
// for every import that completed, with the imported data kind.
void showExpImpModal(const Session& session, QWidget* parent, bool importMode, const QString& folder,
                     const std::function<void(const QString& kind)>& afterImport);

} // namespace arq
