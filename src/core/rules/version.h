#pragma once
#include <QString>
namespace arq {
// The program's version as the build gives it (major.minor.revision).
QString programVersion();
}
