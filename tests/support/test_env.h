#pragma once
// A temporary data folder for one test: points arq::dataFolder() at a fresh
// QTemporaryDir and resets the application state.
#include <QTemporaryDir>
#include <QString>

namespace arqtest {
class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
private:
    QTemporaryDir m_dir;
};
}
