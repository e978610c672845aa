#pragma once
// The history windows' SQL texts, which the main window sets when it opens
// its recordsets.
#include "histories/rules/history_sql.h"
