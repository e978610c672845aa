/*
 * Turns the ARQ_VERSION macro, which must be a string literal, into a QString.
 */
#include "core/rules/version.h"
namespace arq {
QString programVersion() { return QStringLiteral(ARQ_VERSION); }
}
