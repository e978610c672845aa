/*
 * The static session outlives main's locals, QApplication included, and is destroyed at exit.
 */
#include "app/run_session.h"

namespace arq {

Session& runSession()
{
    static Session session;
    return session;
}

} // namespace arq
