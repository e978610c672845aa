#pragma once
// The fillers of the Receipt and Disposition pages' look-up combos (see
// lookups/lookup_fillers.h for what a filler does).

namespace arq {

bool loadComboRecCity();
bool loadComboDispCity();
bool loadComboRecState();
bool loadComboDispState();
bool loadComboRecZip();
bool loadComboDispZip();
bool loadComboDispID();
bool loadComboDispAlienRes();

} // namespace arq
