#include "platform/data_folder.h"
#include "platform/prompt.h"
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Arquebel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Arquebel Software"));
    QApplication::setApplicationVersion(QStringLiteral(ARQ_VERSION));
    QString error;
    if (!arq::ensureDataFolder(&error)) {
        arq::msgBox(error, arq::Buttons::Ok, arq::Icon::Critical);
        return 1;
    }
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Arquebel Software"));
    w.show();
    return a.exec();
}
