#include "session.h"

namespace arq {

Session::Session(AppState& state, QObject* parent) : QObject(parent), m_state(state) {}

void Session::announceReopened() { emit collectionReopened(); }

} // namespace arq
