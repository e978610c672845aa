#include "app/run_session.h"

#include "platform/app_state.h"

namespace arq {

AppState& app()
{
    static AppState state;
    return state;
}

Session& runSession()
{
    static Session session(app());
    return session;
}

} // namespace arq
