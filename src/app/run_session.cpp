#include "app/run_session.h"

#include "platform/app_state.h"

namespace arq {

Session& runSession()
{
    static Session session(app());
    return session;
}

} // namespace arq
