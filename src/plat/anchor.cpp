// Returns a constant 0 and reads or changes no state.
int velmor_core_anchor() { return 0; }
